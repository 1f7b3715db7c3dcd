// The engine reaches the scanner dialog through its hooks: creation for an
// enable with the user interface, showing and hiding, destruction at the
// source's close, the counter during transfers, the batch of jobs and the
// busy state while the batch's next page is prepared.
#include "Counter.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"

namespace {

HWND createDialog(HWND parent) {
  if (theScannerDialog) return theScannerDialog->m_hWnd;
  auto* dialog = new CScannerDialog(CWnd::FromHandle(parent));
  if (!dialog->m_hWnd) {
    delete dialog;
    return nullptr;
  }
  theScannerDialog = dialog;
  return dialog->m_hWnd;
}

void destroyDialog() {
  CScannerDialog* dialog = theScannerDialog;
  theScannerDialog = nullptr;
  if (!dialog) return;
  dialog->DestroyWindow();
  delete dialog;
}

}  // namespace

void InstallScannerDialog() {
  scannerDialogHooks.create = createDialog;
  scannerDialogHooks.show = [] {
    if (theScannerDialog) theScannerDialog->ShowWindow(SW_SHOW);
  };
  scannerDialogHooks.hide = [] {
    if (theScannerDialog) theScannerDialog->ShowWindow(SW_HIDE);
  };
  scannerDialogHooks.destroy = destroyDialog;
  scannerDialogHooks.showPercent = [](int percent) {
    if (theCounter) theCounter->ShowPercent(percent);
  };
  scannerDialogHooks.setCounterValue = [](int value) {
    if (theCounter) theCounter->SetValue(value);
  };
  scannerDialogHooks.transferDone = [] {
    if (theScannerDialog) theScannerDialog->OnTransferDone();
  };
  scannerDialogHooks.giveFocus = [] {
    if (theScannerDialog) theScannerDialog->SetFocus();
  };
  scannerDialogHooks.prepareNextPage = []() -> BOOL {
    return theScannerDialog ? theScannerDialog->PrepareNextPage() : FALSE;
  };
  scannerDialogHooks.scanStartFailed = [] {
    if (theScannerDialog) theScannerDialog->TakeClicksOfWait();
  };
  scannerDialogHooks.beginBusy = []() -> void* {
    if (theScannerDialog) theScannerDialog->BeginBusy();
    return theScannerDialog;
  };
  // Only the source's close destroys the dialog, and it is refused while
  // the dialog is busy; should the dialog have gone all the same (or another
  // have come), there is nothing of this wait left to end.
  scannerDialogHooks.endBusy = [](void* dialog) {
    if (dialog && dialog == theScannerDialog) theScannerDialog->EndBusy();
  };
  scannerDialogHooks.isBusy = []() -> BOOL { return theScannerDialog ? theScannerDialog->IsBusy() : FALSE; };
  scannerDialogHooks.previewResolution = []() -> WORD {
    return theScannerDialog ? theScannerDialog->GetPreviewResolution() : 50;
  };
}
