/*
 * Greys out each language without a dictionary and carries the chosen one through m_nLanguage, the
 * zero-based index of the marked radio button, which starts at the first.
 */
#include "OcrSetupDlg.h"

#include "KivApp.h"
#include "KivIds.h"
#include "OcrEngine.h"

namespace {

constexpr DWORD kOcrSetupHelpContext = 1003;
constexpr UINT kHelpCommand = 57670;
constexpr UINT kHelpButtonAlias = 9;

}  // namespace

COcrSetupDlg::COcrSetupDlg(CWnd* parent) : CDialog(IDD_OCR_SETUP, parent), m_nLanguage(0) {}

BOOL COcrSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Language i has the control id IDC_OCR_LANGUAGE_FIRST + i, so the ids must stay consecutive and
  // in the order of the dictionary indices.
  for (int i = 0; i < kOcrLanguageCount; ++i)
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_OCR_LANGUAGE_FIRST + i), GetDictionaryPath(i));
  return TRUE;
}

void COcrSetupDlg::DoDataExchange(CDataExchange* dx) { DDX_Radio(dx, IDC_OCR_LANGUAGE_FIRST, m_nLanguage); }

void COcrSetupDlg::OnHelp() { KivApp()->WinHelp(kOcrSetupHelpContext); }

BEGIN_MESSAGE_MAP(COcrSetupDlg, CDialog)
  ON_COMMAND(kHelpCommand, OnHelp)
  ON_COMMAND(kHelpButtonAlias, OnHelp)
END_MESSAGE_MAP()
