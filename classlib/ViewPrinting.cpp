// The view's printing: getting the printer, the print loop and the preview.
#include "DocView.h"
#include "MessageBoxSeam.h"
#include "Print.h"
#include "PrintPreview.h"
#include "WinApp.h"

namespace {

void reportPrintFailure(HWND owner, const char* text) {
  ShowMessageBox({owner, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION, -1});
}

}  // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

// Finds a printer and opens its device context for info. Direct and preview requests take the
// default printer without asking; others show the dialog, and anything but IDOK there ends the
// request without a message.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CPrintDialog* dialog = info->m_pPD;
  if (info->m_bDirect || info->m_bPreview) {
    PRINTDLGA defaults = {};
    if (!app->GetPrinterDeviceDefaults(&defaults)) {
      reportPrintFailure(m_hWnd, "No printer is set up. Add a printer first.");
      return FALSE;
    }
    // Borrowed from the application, which keeps them.
    dialog->m_pd.hDevMode = defaults.hDevMode;
    dialog->m_pd.hDevNames = defaults.hDevNames;
  } else {
    // The dialog opens with the document's whole page range filled in.
    dialog->m_pd.nFromPage = static_cast<WORD>(info->GetMinPage());
    dialog->m_pd.nToPage = static_cast<WORD>(info->GetMaxPage());
    if (app->DoPrintDialog(dialog) != IDOK) return FALSE;
  }
  if (!dialog->CreatePrinterDC()) {
    reportPrintFailure(m_hWnd, "The printer could not be opened.");
    return FALSE;
  }
  return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Runs a complete print job: prepare, begin, one StartPage and EndPage pair around each OnPrint,
// then end.
void CView::OnFilePrint() {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return;
  HDC printer = info.m_pPD->GetPrinterDC();
  CDC dc;
  dc.Attach(printer);
  OnBeginPrinting(&dc, &info);
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  DOCINFOA document = {};
  document.cbSize = sizeof document;
  document.lpszDocName = title;
  // StartDoc returns a positive job number, or zero or less on failure.
  bool printed = ::StartDocA(printer, &document) > 0;
  if (printed) {
    // Both ends are included, so 2 to 4 prints three pages. GetToPage is asked again before each
    // page, so a range changed during printing can take effect.
    for (UINT page = info.GetFromPage(); page <= info.GetToPage(); ++page) {
      info.m_nCurPage = page;
      // Reset to the full printable area, in device pixels, for each page, so changes OnPrint
      // makes to it do not carry over.
      info.m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES));
      if (::StartPage(printer) <= 0) {
        printed = false;
        break;
      }
      OnPrint(&dc, &info);
      if (::EndPage(printer) <= 0 || !info.m_bContinuePrinting) {
        printed = false;
        break;
      }
    }
    // A job that failed part-way is abandoned rather than sent half done.
    if (printed) {
      printed = ::EndDoc(printer) > 0;
    } else {
      ::AbortDoc(printer);
    }
  }
  // Also reached when the job failed to start, so OnBeginPrinting is matched by OnEndPrinting.
  OnEndPrinting(&dc, &info);
  // The context came from the print dialog object, so the local wrapper must give it up before it
  // is destroyed.
  dc.Detach();
  if (!printed) reportPrintFailure(m_hWnd, "The document could not be printed.");
}

void CView::OnFilePrintPreview() {
  // On the heap because the preview goes on using it after this method returns.
  auto* info = new CPrintInfo;
  info->m_bPreview = TRUE;
  if (!OnPreparePrinting(info)) {
    delete info;
    return;
  }
  CDC dc;
  dc.Attach(info->m_pPD->GetPrinterDC());
  OnBeginPrinting(&dc, info);
  // Releases only the wrapper; the printer context stays open for the preview.
  dc.Detach();
  // The preview owns the request from here and ends it when it closes.
  CPreviewFrame::Open(this, info);
}
