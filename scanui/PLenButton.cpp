#include "PLenButton.h"

#include "DriverSession.h"
#include "ScanWindowLinks.h"
#include "ScannerDialogHooks.h"

BEGIN_MESSAGE_MAP(PLenButton, BubBmpButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

PLenButton::PLenButton() : dragging(FALSE) {}

void PLenButton::OnPress(UINT flags, CPoint point) {
  dragging = TRUE;
  SetCapture();
  BubBmpButton::OnPress(flags, point);
  if (cursor && m_hWnd) ::SetCursor(cursor);
}

void PLenButton::OnMouseMove(UINT flags, CPoint point) {
  if (!dragging) {
    BubBmpButton::OnMouseMove(flags, point);
    return;
  }
  auto* owner = dynamic_cast<PaperLengthOwner*>(GetParent());
  if (!owner) return;
  POINT p = point;
  ::MapWindowPoints(m_hWnd, GetParent()->m_hWnd, &p, 1);
  const long bottom = owner->ImageBottom();
  const long m = ::GetSystemMetrics(SM_CXHSCROLL);
  if (bottom == m) return;
  const long maxLength = capabilityRecord.maxLength;
  const long length = (p.y - m) * (maxLength - 1) / (bottom - m);
  if (length < 1001 || length >= maxLength) return;
  prescanPaperLength = static_cast<WORD>(length);
  owner->ShowPaperLength();
}

void PLenButton::OnLButtonUp(UINT flags, CPoint point) {
  BubBmpButton::OnLButtonUp(flags, point);
  dragging = FALSE;
  ::ReleaseCapture();
  // The window's own cursor again.
  ForgetButtonCursor();
}
