// The application's printer: the DEVMODE and DEVNAMES of the printer the
// user set up, at first the system's default printer's.
#include "Print.h"
#include "WinApp.h"
#include "Wnd.h"

void CWinApp::freePrinterSelection() {
  if (m_hDevMode) ::GlobalFree(m_hDevMode);
  if (m_hDevNames) ::GlobalFree(m_hDevNames);
  m_hDevMode = m_hDevNames = nullptr;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pd) {
  if (!m_hDevNames) {
    // The system's default printer, without a dialog.
    CPrintDialog defaults(FALSE);
    defaults.m_pd.Flags |= PD_RETURNDEFAULT;
    defaults.m_pd.hwndOwner = nullptr;
    if (::PrintDlgA(&defaults.m_pd)) {
      freePrinterSelection();
      m_hDevMode = defaults.m_pd.hDevMode;
      m_hDevNames = defaults.m_pd.hDevNames;
    } else {
      if (defaults.m_pd.hDevMode) ::GlobalFree(defaults.m_pd.hDevMode);
      if (defaults.m_pd.hDevNames) ::GlobalFree(defaults.m_pd.hDevNames);
    }
  }
  pd->hDevMode = m_hDevMode;
  pd->hDevNames = m_hDevNames;
  return m_hDevNames != nullptr;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* dialog) {
  PRINTDLGA current = {};
  GetPrinterDeviceDefaults(&current);
  dialog->m_pd.hDevMode = m_hDevMode;
  dialog->m_pd.hDevNames = m_hDevNames;
  const INT_PTR result = dialog->DoModal();
  // The dialog may have freed the handles it was given and made new ones:
  // the application holds whatever came back.
  m_hDevMode = dialog->m_pd.hDevMode;
  m_hDevNames = dialog->m_pd.hDevNames;
  return result;
}

void CWinApp::OnFilePrintSetup() {
  CPrintDialog dialog(TRUE);
  DoPrintDialog(&dialog);
}

BOOL CWinApp::GetPrinterNames(CString& device, CString& port) {
  PRINTDLGA pd = {};
  if (!GetPrinterDeviceDefaults(&pd)) {
    device.Empty();
    port.Empty();
    return FALSE;
  }
  device = AfxDevNamesString(pd.hDevNames, 1);
  port = AfxDevNamesString(pd.hDevNames, 2);
  return TRUE;
}
