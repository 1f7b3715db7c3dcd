/*
 * Sizes, paints and forwards mouse input for a tab control with a film bitmap laid over its page.
 * SetMaxWidth settles slotCount and filmRect together, and both paint paths draw from them, so
 * neither should change alone. The control draws the empty slots only; the bar draws the links
 * into them afterwards and receives mouse positions in its own coordinates.
 */
#include "AppBarTabCtrl.h"

#include <algorithm>

#include "ApplicationBar.h"
#include "BarBackground.h"
#include "KivApp.h"

CAppBarTabCtrl::CAppBarTabCtrl() : slotCount(7), filmRect{0, 0, 0, 0} {}

BOOL CAppBarTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CTabCtrl::Create(style, rect, parent, id)) return FALSE;
  if (HBITMAP picture = KivApp()->LoadBitmapResource("FILM", nullptr)) film.Attach(picture);
  // The limit is wide enough to keep all seven slots, and the film must be attached by now because
  // its size sets the window's.
  SetMaxWidth(32000);
  return TRUE;
}

void CAppBarTabCtrl::SetMaxWidth(int width) {
  BITMAP info = {};
  if (film.GetSafeHandle()) film.GetBitmap(&info);
  filmRect = RECT{2, 20, 2 + info.bmWidth, 20 + info.bmHeight};
  slotCount = 7;
  // Each dropped slot takes 53 pixels off the film: a 400 pixel film under a limit of 300 goes to
  // 347, then 294, leaving five slots.
  while (filmRect.right - filmRect.left > width) {
    --slotCount;
    filmRect.right -= kSlotStep;
  }
  if (!m_hWnd) return;
  SetWindowPos(nullptr, 0, 0, (filmRect.right - filmRect.left) + 4, (filmRect.bottom - filmRect.top) + 22,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

BOOL CAppBarTabCtrl::OnEraseBkgnd(CDC* cdc) {
  HDC dc = cdc->GetSafeHdc();
  RECT client;
  GetClientRect(&client);
  PaintBehind(m_hWnd, dc, client);
  paintFilm(dc);
  return TRUE;
}

void CAppBarTabCtrl::paintFilm(HDC dc) {
  if (film.GetSafeHandle()) {
    HPALETTE oldPalette = SelectProgramPalette(dc);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, film.GetSafeHandle());
    const int width = filmRect.right - filmRect.left, height = filmRect.bottom - filmRect.top;
    // The cut lies at 53 * slotCount - 11, and 360 is that value for seven slots, so both pieces
    // meet at the same point of a slot. With five slots, 254 pixels come from the left.
    if (slotCount == 7) {
      ::BitBlt(dc, filmRect.left, filmRect.top, width, height, memory, 0, 0, SRCCOPY);
    } else if (width > 0) {
      // The left part of the film, then its right end.
      const int left = std::max(0, std::min(width, kSlotStep * slotCount - 11));
      ::BitBlt(dc, filmRect.left, filmRect.top, left, height, memory, 0, 0, SRCCOPY);
      ::BitBlt(dc, filmRect.left + left, filmRect.top, width - left, height, memory, 360, 0, SRCCOPY);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    if (oldPalette) ::SelectPalette(dc, oldPalette, FALSE);
  }
  for (int i = 0; i < slotCount; ++i) {
    RECT slot = SlotRect(i);
    ::FillRect(dc, &slot, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  }
}

void CAppBarTabCtrl::OnPaint() {
  Default();
  // The tabs' own painting fills the page under them: the film goes over it.
  HDC dc = ::GetDC(m_hWnd);
  paintFilm(dc);
  ::ReleaseDC(m_hWnd, dc);
  // Must follow paintFilm, which fills the slots with grey and would wipe out the links.
  if (auto* bar = dynamic_cast<CApplicationBar*>(GetParent())) bar->DrawLinks();
}

void CAppBarTabCtrl::passToBar(UINT message, UINT flags, CPoint point) {
  CWnd* bar = GetParent();
  if (!bar) return;
  POINT p = point;
  ::MapWindowPoints(m_hWnd, bar->m_hWnd, &p, 1);
  bar->SendMessage(message, flags, MAKELPARAM(p.x, p.y));
}

void CAppBarTabCtrl::OnMouseMove(UINT flags, CPoint point) {
  // The tab control still gets the move itself, whereas a double click goes to the bar alone.
  Default();
  passToBar(WM_MOUSEMOVE, flags, point);
}

void CAppBarTabCtrl::OnLButtonDblClk(UINT flags, CPoint point) { passToBar(WM_LBUTTONDBLCLK, flags, point); }

BEGIN_MESSAGE_MAP(CAppBarTabCtrl, CTabCtrl)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()
