#include "UIMoveButton.h"

#include "ScanWindowLinks.h"

BEGIN_MESSAGE_MAP(UIMoveButton, BubBmpButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

UIMoveButton::UIMoveButton() : dragging(FALSE), ownerKind(OWNER_SHADOW_HIGHLIGHT) {}

void UIMoveButton::OnPress(UINT flags, CPoint point) {
  dragging = TRUE;
  SetCapture();
  BubBmpButton::OnPress(flags, point);
}

void UIMoveButton::OnMouseMove(UINT flags, CPoint point) {
  if (!dragging) {
    BubBmpButton::OnMouseMove(flags, point);
    return;
  }
  CWnd* owner = GetParent();
  if (owner) {
    POINT p = point;
    ::MapWindowPoints(m_hWnd, owner->m_hWnd, &p, 1);
    if (auto* marker = dynamic_cast<MarkerOwner*>(owner)) marker->MoveMarker(p.x, p.y);
  }
  SuppressBubble();
  Default();
}

void UIMoveButton::OnLButtonUp(UINT flags, CPoint point) {
  // Ended first: the release below gives up the capture.
  dragging = FALSE;
  BubBmpButton::OnLButtonUp(flags, point);
  ::ReleaseCapture();
  if (scanWindowLinks.preview) scanWindowLinks.preview->Refresh();
}

// Losing the capture (another window took it) ends the drag as a release
// does, so the marker never follows a mouse whose button is up.
void UIMoveButton::OnCaptureChanged(CWnd* wnd) {
  // The button's own press takes the capture again: that is no loss.
  if (!dragging || (wnd && wnd->m_hWnd == m_hWnd) || ::GetCapture() == m_hWnd) return;
  dragging = FALSE;
  pressed = FALSE;
  if (scanWindowLinks.preview) scanWindowLinks.preview->Refresh();
}
