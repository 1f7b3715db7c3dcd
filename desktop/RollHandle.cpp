/*
 * Draws a small knob and turns a mouse drag into positions for its ruler. Pressing captures the
 * mouse, moves are reported while the capture lasts, and releasing ends it; the knob leaves its
 * own movement to MoveHandle.
 */
#include "RollHandle.h"

#include "ImageDlgIds.h"
#include "RulerWnd.h"

BOOL CRollHandle::Create(const char* name, const RECT& rect, CRulerWnd* owner) {
  ruler = owner;
  return CWnd::Create(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_SIZENS)), name,
                      WS_CHILD | WS_VISIBLE, rect, owner, 1);
}

BOOL CRollHandle::OnEraseBkgnd(CDC* dc) {
  CBitmap picture;
  if (picture.LoadBitmap(IDB_ROLL_HANDLE)) {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&picture);
    dc->BitBlt(0, 0, 7, 9, &memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back before picture
    // is destroyed.
    memory.SelectObject(old);
  }
  return TRUE;
}

void CRollHandle::OnLButtonDown(UINT, CPoint) { SetCapture(); }

void CRollHandle::OnLButtonUp(UINT, CPoint) {
  if (GetCapture() == this) ::ReleaseCapture();
}

void CRollHandle::OnMouseMove(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd || !ruler) return;
  RECT r;
  GetWindowRect(&r);
  ruler->ScreenToClient(&r);
  // point is relative to the knob, and 4 is half its height: with the top at 50, a cursor at 10
  // asks for 56.
  ruler->MoveHandle(this, r.top + point.y - 4);
}

BEGIN_MESSAGE_MAP(CRollHandle, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()
