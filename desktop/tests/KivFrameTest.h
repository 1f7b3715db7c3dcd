// The desktop program's main frame with its view over a document of the
// test's own, in the test's process (on top of KivAppTest's folder and
// recorded message boxes).
#pragma once
#include <memory>

#include "KivAppTest.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "MainFrameSupport.h"

class KivFrameTest : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
    doc = std::make_unique<CKivDoc>();
  }
  void TearDown() override {
    if (frame) {
      frame->DestroyWindow();
      frame = nullptr;
    }
    app.m_pMainWnd = nullptr;
    doc.reset();
    KivAppTest::TearDown();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // The frame with its view over the document, shown.
  void openFrame() {
    frame = openMainFrame(app, doc.get());
    ASSERT_NE(frame, nullptr);
    view = static_cast<CKivView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
  }

  std::unique_ptr<CKivDoc> doc;
  CMainFrame* frame = nullptr;
  CKivView* view = nullptr;
};
