// The program's two message-box routines, over the class library's seam.
#include "KivApp.h"
#include "KivIds.h"

int ShowMessageBoxText(const char* text, UINT flags, UINT) {
  CString caption;
  if (!caption.LoadString(IDS_APP_TITLE_STRING)) caption = "Tessory";
  // Owned by the window the user works in: a modal dialog keeps its modality.
  return ShowMessageBox(MessageBoxRequest{nullptr, text, caption, flags, -1});
}

int ShowMessageBox(UINT stringId, UINT flags, UINT helpId) {
  CString text;
  text.LoadString(stringId);
  return ShowMessageBoxText(text, flags, helpId);
}

void ShowSaveError(int error) {
  ShowMessageBox(error == -22 || error == -21 || error == -7 ? IDP_FORMAT_UNSUITABLE
                 : error == -9                               ? IDP_DISK_FULL
                                                             : IDP_SAVE_FAILED,
                 MB_OK | MB_ICONEXCLAMATION);
}
