// The main frame over a document of the test's own, scanning through the
// package's TWAIN chain with one colour job in a work folder of its own.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "DesktopScanSupport.h"
#include "ImageGroup.h"
#include "KivAppTest.h"
#include "KivDoc.h"
#include "MainFrame.h"
#include "MainFrameSupport.h"
#include "TempFolder.h"

class DesktopScanFixture : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
    settingsScope = std::make_unique<ScanSettingsScope>(work.path(), 1);
    // The program's pictures, so that the frame shows its bars and desk.
    pictures = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
    ASSERT_NE(pictures, nullptr);
    app.bitmapLibrary = pictures;
    app.background.Attach(app.LoadBitmapResource("BACK", nullptr));
    app.WriteProfileInt("General", "KIVSplashTimeout", -1);
    doc = std::make_unique<CKivDoc>();
    frame = openMainFrame(app, doc.get());
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    CloseTwainSession();
    if (frame) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
    doc.reset();
    settingsScope.reset();
    app.background.DeleteObject();
    app.bitmapLibrary = nullptr;
    if (pictures) FreeLibrary(pictures);
    KivAppTest::TearDown();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // The stack a scan added last.
  CImageGroup* lastStack() const {
    return doc->desktop.IsEmpty() ? nullptr : static_cast<CImageGroup*>(doc->desktop.GetTail());
  }

  TempFolder work;
  std::unique_ptr<CKivDoc> doc;
  CMainFrame* frame = nullptr;
  std::unique_ptr<ScanSettingsScope> settingsScope;
  HINSTANCE pictures = nullptr;
};
