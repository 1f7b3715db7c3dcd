/*
 * Scrolls a view whose position is kept in the window's own scroll bars, not in a member.
 * SetScrollSizes records the extents, UpdateBars turns them and the client size into bar ranges,
 * OnScroll turns bar codes into a distance, and OnScrollBy clamps that distance and moves the
 * window. OnPrepareDC shifts drawing by the same position.
 */
#include <algorithm>

#include "DocView.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

CScrollView::CScrollView() : m_nMapMode(MM_TEXT) {}

void CScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line) {
  m_nMapMode = mapMode;
  m_totalLog = total;
  // Zero sizes get defaults: a total of 1000 gives a page of 100, and that page gives a line of
  // 10.
  m_pageDev = CSize(page.cx ? page.cx : total.cx / 10, page.cy ? page.cy : total.cy / 10);
  m_lineDev = CSize(line.cx ? line.cx : m_pageDev.cx / 10, line.cy ? line.cy : m_pageDev.cy / 10);
  // Without a window the sizes are only stored; a later OnSize applies them.
  if (m_hWnd) UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::ScrollToPosition(POINT position) {
  const CPoint now = GetScrollPosition();
  OnScrollBy(CSize(position.x - now.x, position.y - now.y), TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc) {
  dc->SetMapMode(m_nMapMode);
  const CPoint position = GetScrollPosition();
  // The origin is negative so that, in MM_TEXT at position 50, logical row 50 lands on client row
  // 0.
  dc->SetViewportOrg(-position.x, -position.y);
  CView::OnPrepareDC(dc);
}

void CScrollView::UpdateBars() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // With both bars shown the client area shrinks; a bar is needed when the
  // total does not fit the room left by the other one.
  int width = client.right, height = client.bottom;
  // Bars already showing have been taken out of the client area, so their thickness is added back
  // first.
  if (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VSCROLL) width += ::GetSystemMetrics(SM_CXVSCROLL);
  if (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_HSCROLL) height += ::GetSystemMetrics(SM_CYHSCROLL);
  bool needH = m_totalLog.cx > width, needV = m_totalLog.cy > height;
  if (needH) height -= ::GetSystemMetrics(SM_CYHSCROLL);
  if (needV) width -= ::GetSystemMetrics(SM_CXVSCROLL);
  // A bar takes room from the other axis, so the test is repeated: a total of 190 fits a width of
  // 200, but not the 183 left beside a 17-pixel vertical bar.
  needH = m_totalLog.cx > width;
  needV = m_totalLog.cy > height;
  const CPoint position = GetScrollPosition();
  // The range end is inclusive, hence the - 1. The position is pulled back when the window has
  // grown: total 500, width 200 and old position 400 give 300.
  SCROLLINFO h = {sizeof h, SIF_ALL, 0, needH ? m_totalLog.cx - 1 : 0, static_cast<UINT>(needH ? width : 0),
                  std::min<int>(position.x, std::max<int>(0, m_totalLog.cx - width)), 0};
  SCROLLINFO v = {sizeof v, SIF_ALL, 0, needV ? m_totalLog.cy - 1 : 0, static_cast<UINT>(needV ? height : 0),
                  std::min<int>(position.y, std::max<int>(0, m_totalLog.cy - height)), 0};
  ::ShowScrollBar(m_hWnd, SB_HORZ, needH);
  ::ShowScrollBar(m_hWnd, SB_VERT, needV);
  ::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
  ::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
  // The bars moved without scrolling any pixels, so the view has to be repainted.
  if (position.x != h.nPos || position.y != v.nPos) Invalidate();
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT position, BOOL doScroll) {
  CSize by;
  for (int axis = 0; axis < 2; ++axis) {
    const UINT code = axis == 0 ? LOBYTE(scrollCode) : HIBYTE(scrollCode);
    // 0xFF marks an axis that is not being scrolled; OnHScroll and OnVScroll put it in the other
    // axis's byte.
    if (code == 0xFF) continue;
    const int bar = axis == 0 ? SB_HORZ : SB_VERT;
    const int now = ::GetScrollPos(m_hWnd, bar);
    const int page = axis == 0 ? m_pageDev.cx : m_pageDev.cy;
    const int line = axis == 0 ? m_lineDev.cx : m_lineDev.cy;
    int target = now;
    switch (code) {
      // At least one unit, because small totals divide down to nothing: a total of 50 gives a page
      // of 5 and a line of 0.
      case SB_LINEUP: target -= std::max(1, line); break;
      case SB_LINEDOWN: target += std::max(1, line); break;
      case SB_PAGEUP: target -= std::max(1, page); break;
      case SB_PAGEDOWN: target += std::max(1, page); break;
      case SB_TOP: target = 0; break;
      // Far beyond any real end, yet with headroom for the sums that follow; OnScrollBy clamps it.
      case SB_BOTTOM: target = INT_MAX / 2; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_hWnd, bar, &info);
        // While dragging, the bar itself is asked, because the message carries only 16 bits of
        // position.
        target = code == SB_THUMBTRACK ? info.nTrackPos : static_cast<int>(position);
        break;
      }
      default: break;
    }
    (axis == 0 ? by.cx : by.cy) = target - now;
  }
  return OnScrollBy(by, doScroll);
}

BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
  SCROLLINFO h = {sizeof h, SIF_ALL, 0, 0, 0, 0, 0}, v = h;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &h);
  ::GetScrollInfo(m_hWnd, SB_VERT, &v);
  auto clampTo = [](const SCROLLINFO& info, int value) {
    // A range end of 499 with a page of 200 makes 300 the last position. A page of 0, which
    // UpdateBars sets for an unneeded bar, permits only 0.
    const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    return std::clamp(value, 0, info.nPage ? last : 0);
  };
  const int x = clampTo(h, h.nPos + size.cx), y = clampTo(v, v.nPos + size.cy);
  if (x == h.nPos && y == v.nPos) return FALSE;
  // With doScroll false, the result merely tells whether a move is possible.
  if (doScroll) {
    ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    ::ScrollWindow(m_hWnd, h.nPos - x, v.nPos - y, nullptr, nullptr);
  }
  return TRUE;
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT position, CScrollBar*) { OnScroll(MAKEWORD(code, 0xFF), position); }

void CScrollView::OnVScroll(UINT code, UINT position, CScrollBar*) { OnScroll(MAKEWORD(0xFF, code), position); }

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()
