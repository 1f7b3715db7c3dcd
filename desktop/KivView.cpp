#include "KivView.h"

#include "KivApp.h"
#include "KivDoc.h"

IMPLEMENT_DYNCREATE(CKivView, CScrollView)

namespace {

// Beyond the background picture: the desk's own colour.
const COLORREF kDeskColour = RGB(150, 172, 188);

}  // namespace

CKivView::CKivView() = default;

CKivDoc* CKivView::GetDocument() const { return static_cast<CKivDoc*>(m_pDocument); }

void CKivView::OnInitialUpdate() {
  BITMAP info = {};
  CKivApp* app = KivApp();
  SIZE total = {1, 1};
  if (app->background.GetSafeHandle() && ::GetObjectA(app->background.GetSafeHandle(), sizeof info, &info))
    total = SIZE{info.bmWidth, info.bmHeight};
  SetScrollSizes(MM_TEXT, total);
  CScrollView::OnInitialUpdate();
  // First display: the folder tree (and with it the caption) is filled.
  if (CKivDoc* doc = GetDocument()) doc->folderManager.FillTree();
}

BOOL CKivView::OnEraseBkgnd(CDC*) { return TRUE; }

void CKivView::OnDraw(CDC* dc) {
  CKivApp* app = KivApp();
  RECT client;
  GetClientRect(&client);
  const CPoint scroll = GetScrollPosition();
  ::OffsetRect(&client, scroll.x, scroll.y);
  HBITMAP picture = static_cast<HBITMAP>(app->background.GetSafeHandle());
  BITMAP info = {};
  if (picture) ::GetObjectA(picture, sizeof info, &info);
  if (picture) {
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    HPALETTE old = nullptr;
    if (app->palette.GetSafeHandle()) {
      old = ::SelectPalette(dc->m_hDC, static_cast<HPALETTE>(app->palette.GetSafeHandle()), FALSE);
      ::RealizePalette(dc->m_hDC);
    }
    HGDIOBJ previous = ::SelectObject(memory, picture);
    ::BitBlt(dc->m_hDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    if (old) ::SelectPalette(dc->m_hDC, old, FALSE);
  }
  HBRUSH desk = ::CreateSolidBrush(kDeskColour);
  RECT right = {info.bmWidth, client.top, client.right, client.bottom};
  RECT below = {client.left, info.bmHeight, info.bmWidth, client.bottom};
  if (right.left < right.right) ::FillRect(dc->m_hDC, &right, desk);
  if (below.top < below.bottom) ::FillRect(dc->m_hDC, &below, desk);
  ::DeleteObject(desk);
}

BEGIN_MESSAGE_MAP(CKivView, CScrollView)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
