// The main scanner dialog's window while it exists: the owner of the
// library's message boxes when a caller names none.
#pragma once
#include <windows.h>

HWND GetScannerDialogWindow();
void SetScannerDialogWindow(HWND window);
