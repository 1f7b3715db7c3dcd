// Printing: the print dialog, the record of one print request that a view
// fills and the print loop reads, and the application's printer choice
// (CWinApp keeps the DEVMODE and DEVNAMES of the printer last set up).
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "CString.h"
#include "Geometry.h"

class CWnd;

// The common print dialog (or its setup form). m_pd may carry templates of
// the caller's module (PD_ENABLEPRINTTEMPLATE / PD_ENABLESETUPTEMPLATE with
// hInstance and the template names) and DEVMODE and DEVNAMES handles in and
// out; the dialog owns neither: whoever ends with them frees them.
class CPrintDialog {
 public:
  explicit CPrintDialog(BOOL printSetupOnly,
                        DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                      PD_NOSELECTION,
                        CWnd* parent = nullptr);
  CPrintDialog(const CPrintDialog&) = delete;
  CPrintDialog& operator=(const CPrintDialog&) = delete;
  virtual ~CPrintDialog();

  // IDOK or IDCANCEL; on IDCANCEL CommDlgExtendedError tells a failure
  // from the user's cancel.
  virtual INT_PTR DoModal();
  // The printer's DC from the chosen DEVNAMES and DEVMODE (kept in
  // m_pd.hDC and deleted with the dialog object); null when none.
  HDC CreatePrinterDC();
  HDC GetPrinterDC() const { return m_pd.hDC; }
  // Hands the DC over to the caller.
  HDC DetachPrinterDC();
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
  int GetFromPage() const { return m_pd.nFromPage; }
  int GetToPage() const { return m_pd.nToPage; }

  PRINTDLGA m_pd;
};

// One print request: the page range the view sets, the dialog, what the
// loop is at. A direct request prints on the application's printer without
// the dialog; a preview request draws into the preview's pages instead.
class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = static_cast<WORD>(page); }
  void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(page); }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  // The pages the user chose (all of them unless a range was given).
  UINT GetFromPage() const;
  UINT GetToPage() const;

  CPrintDialog* m_pPD;
  BOOL m_bDirect;
  BOOL m_bPreview;
  BOOL m_bContinuePrinting;
  UINT m_nCurPage;
  CRect m_rectDraw;
  CString m_strPageDesc;
};

// The names of a DEVNAMES block.
CString AfxDevNamesString(HGLOBAL devNames, int which);  // 0 driver, 1 device, 2 port
