/*
 * Carries three mail options between check boxes and int flags, all on at first.
 */
#include "MailOptionsDlg.h"

#include "StackDlgIds.h"

CMailOptionsDlg::CMailOptionsDlg(CWnd* parent)
    : CDialog(IDD_MAIL_OPTIONS, parent), m_bAttachImage(1), m_bInsertText(1), m_bAttachRtf(1), m_bTextEnabled(1) {}

void CMailOptionsDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_MAIL_ATTACH_IMAGE, m_bAttachImage);
  DDX_Check(dx, IDC_MAIL_INSERT_TEXT, m_bInsertText);
  DDX_Check(dx, IDC_MAIL_ATTACH_RTF, m_bAttachRtf);
}

BOOL CMailOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Greyed boxes keep their check marks, so both text flags can still come back as 1.
  for (int id : {IDC_MAIL_INSERT_TEXT, IDC_MAIL_ATTACH_RTF})
    if (CWnd* box = GetDlgItem(id)) box->EnableWindow(m_bTextEnabled);
  return TRUE;
}
