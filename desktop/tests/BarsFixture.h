// The main frame over the program's interface pictures, without the
// start-up splash, for the tests of its bars, menus and tips; and the
// shot of an open menu.
#pragma once
#include <windows.h>

#include <string>

#include "DesktopViewFixture.h"
#include "ScreenShot.h"

class BarsFrame : public DesktopView {
 protected:
  void SetUp() override {
    DesktopView::SetUp();
    pictures = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
    ASSERT_NE(pictures, nullptr);
    app.bitmapLibrary = pictures;
    app.WriteProfileInt("General", "KIVSplashTimeout", -1);
  }
  void TearDown() override {
    closeFrame();
    DesktopView::TearDown();
    app.background.DeleteObject();
    app.bitmapLibrary = nullptr;
    FreeLibrary(pictures);
  }
  void closeFrame() {
    if (!frame) return;
    ::SetWindowPos(frame->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    frame->DestroyWindow();
    frame = nullptr;
  }
  // The frame on top and active, by default sized to show the whole command bar.
  void openActiveFrame(int x = 200, int y = 20, int width = 900, int height = 700) {
    openFrame();
    frame->SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(frame->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(frame->m_hWnd);
    ::SetActiveWindow(frame->m_hWnd);
    pump();
  }
  CCommandBar& bar() { return frame->commandBar; }

  HINSTANCE pictures = nullptr;
};

// Shoots the open menu, then closes it: a thread timer runs inside the menu's loop.
inline std::string menuShotPath;
inline void CALLBACK shootMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND popup = FindWindowA("#32768", nullptr);
  if (popup) saveWindowShot(popup, menuShotPath);
  EndMenu();
}
