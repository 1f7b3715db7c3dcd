/*
 * Measures a slope with two handles and an XOR line between them. The handle windows hold the
 * position: OnPaint reads their rectangles, stores the line's ends and draws it, and GetAngle
 * works from those stored ends. Moving a handle or setting an angle therefore moves windows and
 * repaints at once. lineDrawn records whether the line is on the screen, since a second XOR pass
 * removes it.
 */
#include "RulerWnd.h"

#include <algorithm>
#include <cmath>

CRulerWnd::CRulerWnd() : view(nullptr), x1(0), y1(0), x2(0), y2(0), lineDrawn(0) {}

BOOL CRulerWnd::Create(CWnd* parent, const RECT& area, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), "RulerWnd",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area, parent, id);
}

int CRulerWnd::OnCreate(LPCREATESTRUCTA) {
  RECT client;
  GetClientRect(&client);
  const int top = client.bottom / 2;
  // Equal tops make the line start level. The handle size of 7 by 9 is also built into OnPaint,
  // SetAngle, MoveHandle and repaintUnder, so all must change together.
  leftHandle.Create("LeftRoll", RECT{0, top, 7, top + 9}, this);
  rightHandle.Create("RightRoll", RECT{client.right - 7, top, client.right, top + 9}, this);
  return 0;
}

RECT CRulerWnd::handleRect(const CRollHandle& handle) const {
  RECT r;
  ::GetWindowRect(handle.m_hWnd, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CRulerWnd::drawLine(HDC dc) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  HGDIOBJ old = ::SelectObject(dc, pen);
  // XOR makes drawing reversible: the same line drawn twice gives back the old pixels, which
  // EraseLine depends on.
  const int rop = ::SetROP2(dc, R2_XORPEN);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SetROP2(dc, rop);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void CRulerWnd::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client;
  GetClientRect(&client);
  // Grey around the image view, whose own pixels stay as the view drew them.
  const int saved = ::SaveDC(dc);
  if (view && view->m_hWnd) {
    RECT v;
    view->GetWindowRect(&v);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&v), 2);
    ::ExcludeClipRect(dc, v.left, v.top, v.right, v.bottom);
  }
  RECT inner = {client.left + 7, client.top, client.right - 7, client.bottom};
  ::FillRect(dc, &inner, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  ::RestoreDC(dc, saved);
  // x is the middle of a 7-pixel track. For the left one, at 3, grey covers pixels 0 and 1, navy 2
  // to 4, and grey 5 and 6.
  for (int x : {static_cast<int>(client.left) + 3, static_cast<int>(client.right) - 4}) {
    RECT a = {x - 3, client.top, x - 1, client.bottom}, b = {x + 2, client.top, x + 4, client.bottom};
    RECT track = {x - 1, client.top, x + 2, client.bottom};
    HBRUSH grey = ::CreateSolidBrush(RGB(192, 192, 192)), navy = ::CreateSolidBrush(RGB(0, 0, 128));
    ::FillRect(dc, &a, grey);
    ::FillRect(dc, &b, grey);
    ::FillRect(dc, &track, navy);
    ::DeleteObject(grey);
    ::DeleteObject(navy);
  }
  const RECT l = handleRect(leftHandle), r = handleRect(rightHandle);
  // The line joins the inner edges of the handles at their middle heights. EraseLine draws from
  // these same values, so they must not change while the line is up.
  x1 = l.right;
  y1 = (l.top + l.bottom) / 2;
  x2 = r.left;
  y2 = (r.top + r.bottom) / 2;
  drawLine(dc);
  lineDrawn = 1;
  ::EndPaint(m_hWnd, &paint);
}

// Reporting the background as erased keeps Windows from wiping the image view's pixels, which
// OnPaint leaves out of its fill.
BOOL CRulerWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CRulerWnd::EraseLine(const RECT& area) {
  // With no line up, an XOR pass would draw one instead of removing it.
  if (!lineDrawn) return;
  HDC dc = ::GetDC(m_hWnd);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  drawLine(dc);
  ::ReleaseDC(m_hWnd, dc);
  // From here GetAngle gives 0 until OnPaint draws the line again.
  lineDrawn = 0;
}

double CRulerWnd::GetAngle() const {
  if (!lineDrawn) return 0.0;
  // 45 / atan2(1, 1) is 180 / pi, which turns radians into degrees. Since y grows downwards, y1 -
  // y2 makes a higher right end positive: 10 pixels up over 100 is about 5.7.
  return std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x2 - x1)) * 45.0 / std::atan2(1.0, 1.0);
}

// Steps a pixel at a time towards target, which is rightTop - leftTop. The right handle moves
// until it meets an edge, then the left one moves the opposite way: from 50 and 50 with lowest 100
// and target 60, the tops end at 100 right and 40 left. A fractional target of 2.5 reached from 0
// steps to 3 and back to 2.
void FitHandleTops(int& leftTop, int& rightTop, double target, int lowest) {
  int diff = rightTop - leftTop;
  if (diff == target) return;
  const int dir = target > diff ? 1 : -1;
  int* last = nullptr;
  while (dir * (target - diff) > 0) {
    if (rightTop + dir >= 0 && rightTop + dir <= lowest) {
      rightTop += dir;
      last = &rightTop;
    } else if (leftTop - dir >= 0 && leftTop - dir <= lowest) {
      leftTop -= dir;
      last = &leftTop;
    } else {
      // Neither handle can go further, so the target is out of reach and the line is laid level at
      // the bottom.
      leftTop = rightTop = lowest;
      return;
    }
    diff = rightTop - leftTop;
  }
  // Passed the target: the last step goes back.
  if (last && dir * (diff - target) > 0) *last += last == &rightTop ? -dir : dir;
}

void CRulerWnd::SetAngle(double degrees) {
  if (!std::isfinite(degrees)) return;
  RECT l = handleRect(leftHandle), r = handleRect(rightHandle);
  RECT client;
  GetClientRect(&client);
  const int dx = r.left - l.right;
  // A positive angle needs the right handle higher, hence the minus: 5 degrees over 200 pixels
  // gives about -17.5.
  const double target = -std::tan(degrees * 3.14159265358979323846 / 180.0) * dx;
  int leftTop = l.top, rightTop = r.top;
  FitHandleTops(leftTop, rightTop, target, client.bottom - 9);
  leftHandle.SetWindowPos(nullptr, l.left, leftTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rightHandle.SetWindowPos(nullptr, r.left, rightTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  repaintUnder();
}

void CRulerWnd::MoveHandle(CRollHandle* handle, int top) {
  RECT client;
  GetClientRect(&client);
  top = std::max<int>(client.top, std::min<int>(top, client.bottom - 9));
  const RECT h = handleRect(*handle);
  handle->SetWindowPos(nullptr, h.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  repaintUnder();
  // GetAngle is current only because repaintUnder has just painted. SetAngle makes no such call,
  // so an angle set from code is not reported back.
  if (angleChanged) angleChanged(GetAngle());
}

// Redraws through the parent so that whatever lies under the ruler is painted too and the old line
// goes. RDW_UPDATENOW finishes the painting before the call returns.
void CRulerWnd::repaintUnder() {
  CWnd* parent = GetParent();
  if (!parent) return;
  RECT r;
  GetWindowRect(&r);
  r.left += 7;
  r.right -= 7;
  parent->ScreenToClient(&r);
  ::RedrawWindow(parent->m_hWnd, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

BEGIN_MESSAGE_MAP(CRulerWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
