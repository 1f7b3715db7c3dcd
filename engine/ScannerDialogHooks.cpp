/*
 * Lets the engine drive a scanner dialog without depending on one, by forwarding each call to a
 * function pointer in a shared table. The table starts empty, and each hook is tested before use,
 * so the engine also runs without a dialog: actions then do nothing, and questions get a fixed
 * answer such as FALSE or 50 dpi.
 */
#include "ScannerDialogHooks.h"

ScannerDialogHooks scannerDialogHooks = {};
BOOL prescanFlag = FALSE;
WORD prescanPaperLength = 0;

HWND DialogCreate(HWND parent) { return scannerDialogHooks.create ? scannerDialogHooks.create(parent) : nullptr; }
void DialogShow() {
  if (scannerDialogHooks.show) scannerDialogHooks.show();
}
void DialogHide() {
  if (scannerDialogHooks.hide) scannerDialogHooks.hide();
}
void DialogDestroy() {
  if (scannerDialogHooks.destroy) scannerDialogHooks.destroy();
}
void DialogShowPercent(int percent) {
  if (scannerDialogHooks.showPercent) scannerDialogHooks.showPercent(percent);
}
void DialogSetCounterValue(int value) {
  if (scannerDialogHooks.setCounterValue) scannerDialogHooks.setCounterValue(value);
}
void DialogTransferDone() {
  if (scannerDialogHooks.transferDone) scannerDialogHooks.transferDone();
}
void DialogGiveFocus() {
  if (scannerDialogHooks.giveFocus) scannerDialogHooks.giveFocus();
}
BOOL DialogPrepareNextPage() { return scannerDialogHooks.prepareNextPage ? scannerDialogHooks.prepareNextPage() : FALSE; }
// Without a dialog the preview scans at 50 dpi.
WORD DialogPreviewResolution() { return scannerDialogHooks.previewResolution ? scannerDialogHooks.previewResolution() : 50; }
void DialogScanStartFailed() {
  if (scannerDialogHooks.scanStartFailed) scannerDialogHooks.scanStartFailed();
}
BOOL DialogIsBusy() { return scannerDialogHooks.isBusy ? scannerDialogHooks.isBusy() : FALSE; }
// Ties the busy state to a scope: the handle from beginBusy is kept and handed to endBusy on
// leaving. With a null handle, endBusy is not called.
DialogBusyScope::DialogBusyScope() : dialog(scannerDialogHooks.beginBusy ? scannerDialogHooks.beginBusy() : nullptr) {}
DialogBusyScope::~DialogBusyScope() {
  if (dialog && scannerDialogHooks.endBusy) scannerDialogHooks.endBusy(dialog);
}
