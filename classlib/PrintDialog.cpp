/*
 * Runs the common print dialog and turns the chosen printer into a device context. The DEVNAMES
 * and DEVMODE handles in m_pd feed CreatePrinterDC, and the DC it makes stays with the dialog
 * object until DetachPrinterDC hands it over. CPrintInfo owns such a dialog and keeps its page
 * limits in the same m_pd.
 */
#include "Print.h"

#include "MessageBoxSeam.h"
#include "Wnd.h"

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent) : m_pd{} {
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_pd.nCopies = 1;
  // GetFromPage and GetToPage of CPrintInfo read these two only under PD_PAGENUMS, so the
  // placeholders are not taken for page numbers otherwise.
  m_pd.nFromPage = m_pd.nToPage = 0xFFFF;
  m_pd.nMinPage = m_pd.nMaxPage = 1;
}

CPrintDialog::~CPrintDialog() {
  if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
}

INT_PTR CPrintDialog::DoModal() {
  ModalWindowScope modal;
  if (!m_pd.hwndOwner) m_pd.hwndOwner = DefaultModalOwner();
  return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}

HDC CPrintDialog::CreatePrinterDC() {
  // A second call replaces the DC, so a handle fetched earlier with GetPrinterDC is dead
  // afterwards.
  if (m_pd.hDC) {
    ::DeleteDC(m_pd.hDC);
    m_pd.hDC = nullptr;
  }
  if (!m_pd.hDevNames) return nullptr;
  const CString driver = GetDriverName(), device = GetDeviceName(), port = GetPortName();
  const DEVMODEA* mode = m_pd.hDevMode ? static_cast<DEVMODEA*>(::GlobalLock(m_pd.hDevMode)) : nullptr;
  m_pd.hDC = ::CreateDCA(driver, device, port, mode);
  if (m_pd.hDevMode) ::GlobalUnlock(m_pd.hDevMode);
  return m_pd.hDC;
}

HDC CPrintDialog::DetachPrinterDC() {
  HDC dc = m_pd.hDC;
  m_pd.hDC = nullptr;
  return dc;
}

CString CPrintDialog::GetDriverName() const { return AfxDevNamesString(m_pd.hDevNames, 0); }
CString CPrintDialog::GetDeviceName() const { return AfxDevNamesString(m_pd.hDevNames, 1); }
CString CPrintDialog::GetPortName() const { return AfxDevNamesString(m_pd.hDevNames, 2); }

CString AfxDevNamesString(HGLOBAL devNames, int which) {
  CString text;
  if (!devNames) return text;
  const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(devNames));
  if (!names) return text;
  const SIZE_T size = ::GlobalSize(devNames);
  const WORD offset = which == 0 ? names->wDriverOffset : which == 1 ? names->wDeviceOffset : names->wOutputOffset;
  // A block from elsewhere may be short or unterminated: read inside it only.
  if (offset < size) {
    // The offset counts characters from the start of the block. With offset 8 in a block of 20
    // bytes without a terminator, the loop stops after 12 characters.
    const char* start = reinterpret_cast<const char*>(names) + offset;
    SIZE_T length = 0;
    while (offset + length < size && start[length]) ++length;
    text = CString(start, static_cast<int>(length));
  }
  ::GlobalUnlock(devNames);
  return text;
}

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE)),
      m_bDirect(FALSE),
      m_bPreview(FALSE),
      m_bContinuePrinting(TRUE),
      m_nCurPage(1),
      m_rectDraw(0, 0, 0, 0) {
  SetMinPage(1);
  // The largest value the WORD field holds, so the range stays open until the view sets its last
  // page.
  SetMaxPage(0xFFFF);
}

CPrintInfo::~CPrintInfo() { delete m_pPD; }

UINT CPrintInfo::GetFromPage() const {
  return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const {
  return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage();
}
