#include "ScanLargeImageDlg.h"

#include "KivIds.h"

CScanLargeImageDlg::CScanLargeImageDlg(CWnd* parent) : CDialog(IDD_SCAN_LARGE_IMAGE, parent), choice(-1) {}

void CScanLargeImageDlg::DoDataExchange(CDataExchange* dx) { DDX_Radio(dx, IDC_LARGE_OPTION1, choice); }

BOOL CScanLargeImageDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  // It comes up from inside the scan, over the scanner's own dialog.
  ::SetActiveWindow(m_hWnd);
  return result;
}
