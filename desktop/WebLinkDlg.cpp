/*
 * Ties the url member to the dialog's address field through data exchange.
 */
#include "WebLinkDlg.h"

#include "KivIds.h"

CWebLinkDlg::CWebLinkDlg(CWnd* parent) : CDialog(IDD_WEB_LINK, parent) {}

void CWebLinkDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_WEB_URL, url);
}
