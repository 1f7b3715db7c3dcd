// The real preview window in the real scanner dialog, in a scanner session
// against the emulated scanner: what the preview's tests share.
#pragma once
#include <windows.h>

#include <string>

#include "DriverSession.h"
#include "PreviewWnd.h"
#include "PreviewWorkFile.h"
#include "ScanTestSupport.h"
#include "ScannerControl.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "ScreenShot.h"

// Call openAndShow before preview(), shown() or drag(): all three go through theScannerDialog and
// need its preview window to exist. A test may close the session itself, because sessionOpen tells
// TearDown whether there is still one to close.
class PreviewSessionTest : public ScanSessionFixture {
 protected:
  void SetUp() override {
    ScanSessionFixture::SetUp();
    InstallScannerDialog();
    // Set after InstallScannerDialog so that no factory is left in place. preview() relies on
    // this, because its static_cast takes the dialog's preview for a CPreviewWnd without a check.
    previewPaneFactory = nullptr;
  }
  void TearDown() override {
    // The session closes while the hooks and the base fixture's set-up are still there.
    if (sessionOpen) TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
    scannerDialogHooks = {};
    // Undoes a test's KestSetAttached(FALSE), also when an ASSERT ended that test early.
    KestSetAttached(TRUE);
    ScanSessionFixture::TearDown();
  }

  HWND openAndShow() {
    open();
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 1;
    HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(TW_InterfaceMsg(&ui, MSG_ENABLEDS)));
    // The predicate never holds, so messages are pumped until the limit of 50 runs out.
    pumpUntil([] { return false; }, 50);
    return dialog;
  }
  CPreviewWnd& preview() { return *static_cast<CPreviewWnd*>(theScannerDialog->Preview()); }
  std::string source() { return PreviewWorkFilePath(IDS_PREVIEW_SOURCE_FILE); }
  std::string image() { return PreviewWorkFilePath(IDS_PREVIEW_IMAGE_FILE); }

  // The window's pixel at a client point, with the dialog above every
  // other test window.
  COLORREF shown(int x, int y) {
    ::SetWindowPos(::GetParent(preview().m_hWnd), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HDC dc = ::GetDC(preview().m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(preview().m_hWnd, dc);
    return c;
  }
  // With from equal to to this is a plain click. The release carries no MK_LBUTTON, as in a real
  // WM_LBUTTONUP, where the key state no longer holds that button.
  void drag(POINT from, POINT to, WPARAM keys = 0) {
    HWND w = preview().m_hWnd;
    sendMouse(w, WM_MOUSEMOVE, from.x, from.y, keys);
    sendMouse(w, WM_LBUTTONDOWN, from.x, from.y, keys | MK_LBUTTON);
    sendMouse(w, WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, keys | MK_LBUTTON);
    sendMouse(w, WM_MOUSEMOVE, to.x, to.y, keys | MK_LBUTTON);
    sendMouse(w, WM_LBUTTONUP, to.x, to.y, keys);
  }
  RECT settingsFrame() const {
    return RECT{currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                currentSettings->frameBottom};
  }
  // SendMessage returns after the window has handled the message, so a test can check the result
  // on its next line.
  static LRESULT sendMouse(HWND window, UINT message, int x, int y, WPARAM keys) {
    return ::SendMessageA(window, message, keys, MAKELPARAM(x, y));
  }
};
