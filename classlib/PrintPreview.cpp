/*
 * Shows a view's printed pages on screen one at a time. Open builds the window around a print
 * request; ShowPage has the view print one page into a metafile, and paint plays that into the
 * rectangle from GetPageRect. All of them measure with the printer DC held by the request, so it
 * must live as long as the frame. Closing destroys the window: WM_DESTROY gives the owner back and
 * calls the view's OnEndPrinting, and PostNcDestroy then deletes the frame together with the
 * request and the metafile.
 */
#include "PrintPreview.h"

#include <algorithm>

#include "DocView.h"
#include "Print.h"
#include "PrintPreviewIds.h"
#include "WinApp.h"

namespace {

CPreviewFrame* openPreview = nullptr;
constexpr int kBarHeight = 32;
constexpr int kMargin = 16;
// The standard Print command, which the view maps to its print handler.
constexpr UINT kPrintCommand = 0xE107;

// A text of the resource module, else the built-in English one.
CString previewText(UINT id, const char* english) {
  CString text;
  if (!text.LoadString(id)) text = english;
  return text;
}

}  // namespace

CPreviewFrame* CPreviewFrame::GetOpen() { return openPreview; }

CPreviewFrame::CPreviewFrame(CView* view, CPrintInfo* info)
    : m_view(view), m_info(info), m_owner(nullptr), m_page(nullptr), m_shownPage(0), m_buttons{} {}

CPreviewFrame::~CPreviewFrame() {
  if (m_page) ::DeleteEnhMetaFile(m_page);
  delete m_info;
  // A frame whose window could not be created was never entered here, so the pointer is cleared
  // only by the frame it names.
  if (openPreview == this) openPreview = nullptr;
}

CPreviewFrame* CPreviewFrame::Open(CView* view, CPrintInfo* info) {
  // The old preview must go before the new one disables the owner: its WM_DESTROY enables the same
  // window again, which would leave the owner usable under the new preview.
  if (openPreview) openPreview->DestroyWindow();
  // From here on the frame owns info, and its destructor deletes it. The caller must not use or
  // delete info afterwards, even when Open returns null.
  auto* frame = new CPreviewFrame(view, info);
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  RECT area = {0, 0, 640, 720};
  if (owner) ::GetWindowRect(owner, &area);
  CString title = view->GetDocument() ? view->GetDocument()->GetTitle() : CString();
  if (!title.IsEmpty()) title += " - ";
  title += previewText(IDS_PREVIEW_TITLE, "Print Preview");
  const char* className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                              reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
  if (!frame->CreateEx(0, className, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, area.left, area.top,
                       std::max<int>(480, area.right - area.left), std::max<int>(400, area.bottom - area.top),
                       owner, nullptr)) {
    delete frame;
    return nullptr;
  }
  openPreview = frame;
  frame->m_owner = owner;
  const CString captions[4] = {previewText(IDS_PREVIEW_PRINT, "&Print..."), previewText(IDS_PREVIEW_NEXT, "&Next Page"),
                               previewText(IDS_PREVIEW_PREVIOUS, "Pre&v Page"), previewText(IDS_PREVIEW_CLOSE, "&Close")};
  // Same order as the captions. updateButtons relies on it too, taking index 1 for Next and index
  // 2 for Previous.
  static const UINT ids[4] = {IdPrint, IdNext, IdPrevious, IdClose};
  for (int i = 0; i < 4; ++i) {
    frame->m_buttons[i] = ::CreateWindowExA(0, "BUTTON", captions[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                            0, 0, frame->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ids[i])),
                                            AfxGetInstanceHandle(), nullptr);
    ::SendMessageA(frame->m_buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
  }
  frame->layout();
  frame->ShowPage(info->GetFromPage());
  // Disabled only once the window exists, so a failed creation leaves the owner usable. WM_DESTROY
  // is the counterpart that enables it again.
  if (owner) ::EnableWindow(owner, FALSE);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  return frame;
}

UINT CPreviewFrame::GetCurrentPage() const { return m_shownPage; }

// Both ends count: pages 3 to 7 give 7 - 3 + 1 = 5.
UINT CPreviewFrame::GetPageCount() const { return m_info->GetToPage() - m_info->GetFromPage() + 1; }

void CPreviewFrame::ShowPage(UINT page) {
  // Clamps to the request's range, so the callers may ask for one page past the end: with pages 1
  // to 5, a request for 6 becomes 5 and returns below as already shown.
  page = std::max(m_info->GetFromPage(), std::min(page, m_info->GetToPage()));
  // Without a metafile the page is recorded again even if its number is unchanged, which gives a
  // failed recording another try.
  if (page == m_shownPage && m_page) return;
  if (m_page) ::DeleteEnhMetaFile(m_page);
  m_page = nullptr;
  m_shownPage = page;
  // The page recorded as the printer would get it.
  HDC printer = m_info->m_pPD->GetPrinterDC();
  // The metafile's frame is the whole printable page (in 0.01 mm), so that
  // playing it into the page rectangle keeps every position on the page.
  const RECT frame = {0, 0, ::MulDiv(::GetDeviceCaps(printer, HORZRES), 2540, ::GetDeviceCaps(printer, LOGPIXELSX)),
                      ::MulDiv(::GetDeviceCaps(printer, VERTRES), 2540, ::GetDeviceCaps(printer, LOGPIXELSY))};
  // A printer area 4800 pixels wide at 600 pixels per inch gives a frame of 4800 * 2540 / 600 =
  // 20320, that is 203.2 mm.
  HDC recorder = ::CreateEnhMetaFileA(printer, nullptr, &frame, nullptr);
  if (recorder) {
    CDC dc;
    dc.Attach(recorder);
    // The request is set up afresh for each page, so nothing the view changed in it while drawing
    // one page carries over to the next.
    m_info->m_nCurPage = page;
    m_info->m_bContinuePrinting = TRUE;
    m_info->m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES));
    m_view->OnPrint(&dc, m_info);
    // The CDC must let go of the handle before CloseEnhMetaFile ends the recording DC and turns it
    // into the metafile.
    dc.Detach();
    m_page = ::CloseEnhMetaFile(recorder);
  }
  updateButtons();
  Invalidate(TRUE);
}

// Tries the full width first and falls back to the full height. A client area of 640 by 720 leaves
// room for 608 by 656; paper of 4800 by 6400 would need a height of 810, so the height becomes 656
// and the width 656 * 4800 / 6400 = 492. The page then lies at left 74 and top 48.
RECT CPreviewFrame::GetPageRect() const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HDC printer = m_info->m_pPD->GetPrinterDC();
  const int paperWidth = std::max(1, ::GetDeviceCaps(printer, HORZRES));
  const int paperHeight = std::max(1, ::GetDeviceCaps(printer, VERTRES));
  const int roomWidth = std::max(1, static_cast<int>(client.right) - 2 * kMargin);
  const int roomHeight = std::max(1, static_cast<int>(client.bottom) - kBarHeight - 2 * kMargin);
  // The whole page fits, keeping the paper's proportions.
  int width = roomWidth;
  // Multiplied in 64 bits, since window pixels times printer pixels can exceed an int at high
  // resolutions.
  int height = static_cast<int>(static_cast<long long>(width) * paperHeight / paperWidth);
  if (height > roomHeight) {
    height = roomHeight;
    width = static_cast<int>(static_cast<long long>(height) * paperWidth / paperHeight);
  }
  const int left = (client.right - width) / 2;
  const int top = kBarHeight + kMargin + (roomHeight - height) / 2;
  return RECT{left, top, left + width, top + height};
}

// Buttons start at 8, 102, 196 and 290, and the last ends at 378. The page text in paint starts at
// 392 by the same spacing, so change both together.
void CPreviewFrame::layout() {
  int x = 8;
  for (HWND button : m_buttons) {
    ::MoveWindow(button, x, 4, 88, 24, TRUE);
    x += 94;
  }
}

void CPreviewFrame::updateButtons() {
  ::EnableWindow(m_buttons[1], m_shownPage < m_info->GetToPage());
  ::EnableWindow(m_buttons[2], m_shownPage > m_info->GetFromPage());
}

void CPreviewFrame::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT bar = {0, 0, client.right, kBarHeight};
  ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawEdge(dc, &bar, EDGE_ETCHED, BF_BOTTOM);
  // The page line's format comes from our own resources and takes two numbers.
  char text[256];
  // The number counts from the first page of the range: page 5 of a range from 3 to 7 reads as
  // page 3 of 5.
  wsprintfA(text, previewText(IDS_PREVIEW_PAGE, "Page %u of %u"), m_shownPage - m_info->GetFromPage() + 1,
            GetPageCount());
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  RECT label = {8 + 4 * 94 + 8, 0, client.right - 8, kBarHeight - 2};
  ::DrawTextA(dc, text, -1, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::SelectObject(dc, oldFont);
  const RECT page = GetPageRect();
  RECT shadow = page;
  ::OffsetRect(&shadow, 4, 4);
  ::FillRect(dc, &shadow, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::FillRect(dc, &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (m_page) {
    // The printer cuts what lies past the paper's edge; so does the preview.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
    ::PlayEnhMetaFile(dc, m_page, &page);
    ::RestoreDC(dc, saved);
  }
  ::FrameRect(dc, &page, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::EndPaint(m_hWnd, &ps);
}

void CPreviewFrame::close(bool thenPrint) {
  // Copied because destroying the window ends in PostNcDestroy, which deletes this frame; no
  // member may be touched after DestroyWindow.
  CView* view = m_view;
  DestroyWindow();
  // Posted, not sent, so printing starts after this message has been handled and the preview is
  // gone.
  if (thenPrint && view && ::IsWindow(view->m_hWnd))
    ::PostMessageA(view->m_hWnd, WM_COMMAND, MAKEWPARAM(kPrintCommand, 0), 0);
}

LRESULT CPreviewFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IdNext:
          ShowPage(m_shownPage + 1);
          return 0;
        case IdPrevious:
          // Page numbers are unsigned: stepping back from 0 would wrap to a huge number, which
          // ShowPage would clamp to the last page.
          if (m_shownPage > m_info->GetFromPage()) ShowPage(m_shownPage - 1);
          return 0;
        case IdClose:
        case IDCANCEL:
          close(false);
          return 0;
        case IdPrint:
          close(true);
          return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_NEXT) ShowPage(m_shownPage + 1);
      if (wParam == VK_PRIOR && m_shownPage > m_info->GetFromPage()) ShowPage(m_shownPage - 1);
      if (wParam == VK_ESCAPE) close(false);
      return 0;
    case WM_CLOSE:
      close(false);
      return 0;
    case WM_DESTROY:
      // Give the owner back before the window goes, so it gets the focus.
      if (m_owner) {
        ::EnableWindow(m_owner, TRUE);
        ::SetActiveWindow(m_owner);
      }
      {
        CDC dc;
        // The DC is only lent to the CDC. Detach leaves it with the print dialog, which deletes it
        // when the frame deletes the request.
        dc.Attach(m_info->m_pPD->GetPrinterDC());
        m_view->OnEndPrinting(&dc, m_info);
        dc.Detach();
      }
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CPreviewFrame::PostNcDestroy() { delete this; }
