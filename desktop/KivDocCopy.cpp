// The Copy Machine command: the dialog with the [CopyMachine] settings,
// the main window guarded while it runs.
#include "CopyMachineDlg.h"
#include "KivApp.h"
#include "KivDoc.h"

namespace {

// Runs the copy dialog for the one selected stack, filled with the four values kept in the
// profile, which are written back only on OK. Around the modal call the main window carries the
// StayDisabled property; afterwards it loses the property, is enabled and gets the focus again, so
// the two guarding blocks must stay paired.
const char kCopySection[] = "CopyMachine";

}  // namespace

void CKivDoc::OnCopyMachine() {
  lastActionCompleted = 0;
  if (selectedCount != 1) return;
  CKivApp* app = KivApp();
  CWnd* main = app->m_pMainWnd;
  CCopyMachineDlg dialog(this, main);
  dialog.copies = static_cast<int>(app->GetProfileInt(kCopySection, "Copies", 1));
  dialog.size = static_cast<int>(app->GetProfileInt(kCopySection, "ImageSize", 100));
  dialog.brightness = static_cast<int>(app->GetProfileInt(kCopySection, "Brightness", 0));
  dialog.contrast = static_cast<int>(app->GetProfileInt(kCopySection, "Contrast", 0));
  // The handle is taken once, so both blocks work on the same window; without a main window both
  // are skipped.
  HWND mainWindow = main ? main->m_hWnd : nullptr;
  if (mainWindow) {
    ::SetCapture(mainWindow);
    ::SetFocus(nullptr);
    ::SetPropA(mainWindow, "StayDisabled", reinterpret_cast<HANDLE>(1));
  }
  if (dialog.DoModal() == IDOK) {
    app->WriteProfileInt(kCopySection, "Copies", dialog.copies);
    app->WriteProfileInt(kCopySection, "ImageSize", dialog.size);
    app->WriteProfileInt(kCopySection, "Brightness", dialog.brightness);
    app->WriteProfileInt(kCopySection, "Contrast", dialog.contrast);
  }
  if (mainWindow) {
    ::ReleaseCapture();
    ::RemovePropA(mainWindow, "StayDisabled");
    ::EnableWindow(mainWindow, TRUE);
    ::SetFocus(nullptr);
    ::SetFocus(mainWindow);
  }
  lastActionCompleted = 1;
}
