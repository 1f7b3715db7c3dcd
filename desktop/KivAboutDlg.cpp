/*
 * Fills the About box when it opens: title and version as text, then the animation, whose control
 * is hidden when the clip cannot be opened.
 */
#include "KivAboutDlg.h"

#include "KivApp.h"
#include "KivIds.h"

CKivAboutDlg::CKivAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CKivAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString title, text;
  title.LoadString(IDS_APP_TITLE_STRING);
  text.Format("%s %s", static_cast<const char*>(title), "Version 1.0 RC2");
  SetDlgItemText(IDC_ABOUT_VERSION, text);
  CKivApp* app = KivApp();
  // The control exists only after the base class has run, so it is attached here.
  animation.SubclassDlgItem(IDC_ABOUT_ANIMATION, this);
  if (animation.m_hWnd && animation.Open(app->programFolder + "Ulvar.dat")) {
    animation.ShowWindow(SW_SHOW);
    animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
  } else if (animation.m_hWnd) {
    animation.ShowWindow(SW_HIDE);
  }
  return TRUE;
}
