/*
 * Offers saving as an image or as text; choice starts at -1, so neither button is marked unless
 * the caller sets it first.
 */
#include "SaveFirstDlg.h"

#include "AppLinkIds.h"

CSaveFirstDlg::CSaveFirstDlg(CWnd* parent) : CDialog(IDD_SAVE_FIRST, parent), choice(-1), textAllowed(1) {}

BOOL CSaveFirstDlg::OnInitDialog() {
  textButton.SubclassDlgItem(IDC_SAVE_AS_TEXT, this);
  CDialog::OnInitDialog();
  textButton.EnableWindow(textAllowed == 1);
  return TRUE;
}

void CSaveFirstDlg::DoDataExchange(CDataExchange* dx) { DDX_Radio(dx, IDC_SAVE_AS_IMAGE, choice); }
