// The web link: the program's site through the browser, or its address.
#include "KivApp.h"
#include "KivDoc.h"
#include "ShellSeam.h"
#include "WebLinkDlg.h"

namespace {

constexpr int kMaxUrl = 260;

CString windowsFolder() {
  char folder[MAX_PATH] = {};
  ::GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

}  // namespace

// Tries the shortcut, then the local page, and shows the address in a dialog only when neither
// opens.
void CKivDoc::OnWebLink() {
  CKivApp* app = KivApp();
  HWND owner = app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  const CString shortcut = app->programFolder + "kiv.url";
  const CString working = windowsFolder();
  // As with ShellExecute, a result above 32 means success.
  if (ShellOpen(owner, shortcut, working) > 32) return;
  if (ShellOpen(owner, app->programFolder + "kiv.htm", working) > 32) return;
  // Stays empty if the shortcut has no URL entry, and the dialog then opens with an empty address.
  char url[kMaxUrl + 1] = {};
  ::GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof url, shortcut);
  CWebLinkDlg dialog(app->m_pMainWnd);
  dialog.url = url;
  dialog.DoModal();
}

void CKivDoc::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }
