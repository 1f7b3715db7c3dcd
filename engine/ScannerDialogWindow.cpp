/*
 * Stores one window handle, null until a caller sets it, without owning or checking it.
 */
#include "ScannerDialogWindow.h"

namespace {

HWND scannerDialogWindow = nullptr;

}  // namespace

HWND GetScannerDialogWindow() { return scannerDialogWindow; }

void SetScannerDialogWindow(HWND window) { scannerDialogWindow = window; }
