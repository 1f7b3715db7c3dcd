#include "LargeImageDlg.h"

#include "KivIds.h"

CLargeImageDlg::CLargeImageDlg(CWnd* parent) : CDialog(IDD_LARGE_IMAGE, parent), choice(-1) {}

BOOL CLargeImageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_LARGE_OPTION1, choice == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_LARGE_OPTION2, choice == 1 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CLargeImageDlg::OnOK() {
  choice = IsDlgButtonChecked(IDC_LARGE_OPTION1) ? 0 : IsDlgButtonChecked(IDC_LARGE_OPTION2) ? 1 : -1;
  CDialog::OnOK();
}
