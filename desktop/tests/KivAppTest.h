// The desktop program's application object in a test's own folder: its
// folders and profile there, and its message boxes recorded and answered.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivApp.h"
#include "MessageBoxSeam.h"
#include "TempFolder.h"

class KivAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = folder.file("KIV.INI");
    app.m_pszProfileName = profile.c_str();
    app.SetProgramFolder((folder.path() + "\\").c_str());
    for (const CString& sub : {app.tempFolder, app.desktopFolder, app.dataFolder}) CreateDirectoryA(sub, nullptr);
    app.deepColor = 1;
    previousBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override { SetMessageBoxHandler(previousBox); }

  TempFolder folder;
  std::string profile;
  CKivApp app;
  std::vector<std::string> boxes;
  int answer = IDOK;
  MessageBoxHandler previousBox;
};
