// The scanner dialog in a scanner session against the emulated scanner:
// what the tests of the dialog and of the windows it opens share.
#pragma once
#include <string>

#include "PreviewStandIn.h"
#include "ScanTestSupport.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "ScannerDialogWindow.h"

class ScannerDialogTest : public ScanSessionFixture {
 protected:
  void SetUp() override {
    ScanSessionFixture::SetUp();
    InstallScannerDialog();
    // The dialog's own calls to its preview are what these tests read.
    previewPaneFactory = [](HBRUSH) -> PreviewPane* { return new PreviewStandIn(); };
  }
  void TearDown() override {
    if (sessionOpen) TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
    previewPaneFactory = nullptr;
    scannerDialogHooks = {};
    ScanSessionFixture::TearDown();
  }

  // MSG_ENABLEDS with the user interface: the dialog's window.
  HWND enableWithUi() {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 1;
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(TW_InterfaceMsg(&ui, MSG_ENABLEDS)));
  }
  HWND openAndShow(WORD deviceType = 5, WORD deviceFlags = 0) {
    open();
    SetDeviceType(deviceType);
    initRecord.deviceFlags = deviceFlags;
    return enableWithUi();
  }
  static RECT controlRect(HWND dialog, int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static bool visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
  static bool enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  PreviewStandIn& preview() { return *static_cast<PreviewStandIn*>(theScannerDialog->Preview()); }
  std::string ini(const char* section, const char* key) {
    char text[MAX_PATH] = "";
    ::GetPrivateProfileStringA(section, key, "", text, sizeof text, theIniSettings.GetPath());
    return text;
  }
};

