#include "PLenButton.h"

#include <algorithm>

#include "DriverSession.h"
#include "ScanWindowLinks.h"
#include "ScannerDialogHooks.h"

BEGIN_MESSAGE_MAP(PLenButton, BubBmpButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

PLenButton::PLenButton() : dragging(FALSE), startLength(0), startRow(0), grabOffset(0) {}

void PLenButton::OnPress(UINT flags, CPoint point) {
  dragging = TRUE;
  RECT r = {};
  GetClientRect(&r);
  grabOffset = r.bottom - point.y;
  startLength = prescanPaperLength;
  // The row the preview places the handle's bottom edge at for the length.
  auto* owner = dynamic_cast<PaperLengthOwner*>(GetParent());
  const long m = ::GetSystemMetrics(SM_CXHSCROLL), maxLength = capabilityRecord.maxLength;
  startRow = owner && maxLength > 1 ? startLength * (owner->ImageBottom() - m) / (maxLength - 1) + m : -1;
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
  // The drag stays on the ruler: past its end the longest length, so that
  // a quick drag down does not stop short of it.
  const long row = std::min(p.y + grabOffset, bottom);
  const long length = row == startRow ? startLength : (row - m) * (maxLength - 1) / (bottom - m);
  if (length < 1001 || (length >= maxLength && row != startRow)) return;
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
