// What the engine's tests share: the installed engine library as the
// resource module, and message boxes recorded and answered in the user's
// place.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageBoxSeam.h"
#include "WinApp.h"

struct RecordedBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
  int sound;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    // Mapped without running its start-up: the strings are all the tests need,
    // and the start-up wants the data source installed.
    engine = LoadLibraryExA((std::string(windows) + "\\twain_32\\kest\\VEMOEZ32.dll").c_str(), nullptr,
                            DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(engine, nullptr);
    savedResources = AfxGetResourceHandle();
    AfxSetResourceHandle(engine);
    SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back({box.owner, box.text, box.caption, box.style, box.sound});
      return answer;
    });
  }

  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    AfxSetResourceHandle(savedResources);
    if (engine) FreeLibrary(engine);
  }

  HMODULE engine = nullptr;
  HINSTANCE savedResources = nullptr;
  std::vector<RecordedBox> boxes;
  int answer = IDOK;
};
