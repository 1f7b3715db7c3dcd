/*
 * Limits a bitmap button's mouse handling to a polygon and draws it on demand. Mouse moves shift
 * the keyboard focus between the button and its parent, presses outside the polygon are dropped,
 * and DrawPressed paints at once by way of DrawButtonNow.
 */
#include "RegionButton.h"

BEGIN_MESSAGE_MAP(CRegionButton, BubBmpButton)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void DrawButtonNow(CButton* button, UINT controlId, int selected) {
  if (!button->m_hWnd) return;
  HDC dc = ::GetDC(button->m_hWnd);
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = controlId;
  item.itemAction = ODA_DRAWENTIRE | ODA_FOCUS;
  item.itemState = selected ? ODS_SELECTED | ODS_FOCUS : 0;
  item.hwndItem = button->m_hWnd;
  item.hDC = dc;
  RECT client;
  button->GetClientRect(&client);
  item.rcItem = {0, 0, client.right, client.bottom};
  button->DrawItem(&item);
  ::ReleaseDC(button->m_hWnd, dc);
}

CRegionButton::CRegionButton() : state(0), controlId(0) {}

void CRegionButton::SetRegion(const POINT* points, int count) {
  // Frees the previous region first, so that SetRegion can be called again.
  region.DeleteObject();
  region.CreatePolygonRgn(points, count, WINDING);
}

BOOL CRegionButton::inRegion(CPoint point) const {
  // Without a region no point is inside, so presses are ignored until SetRegion has run.
  return region.m_hObject && region.PtInRegion(point);
}

int CRegionButton::DrawPressed(int pressedState) {
  state = pressedState;
  // An id set beforehand is kept; otherwise the window's own is looked up.
  if (!controlId && m_hWnd) controlId = static_cast<UINT>(GetDlgCtrlID());
  DrawButtonNow(this, controlId, pressedState);
  return state;
}

void CRegionButton::OnMouseMove(UINT flags, CPoint point) {
  BubBmpButton::OnMouseMove(flags, point);
  if (!m_hWnd) return;
  if (inRegion(point)) {
    // The focus picture is the hover look.
    if (::GetFocus() != m_hWnd) SetFocus();
  } else if (CWnd* parent = GetParent()) {
    if (::GetFocus() != parent->m_hWnd) parent->SetFocus();
  }
}

void CRegionButton::OnPress(UINT flags, CPoint point) {
  if (!inRegion(point)) return;
  BubBmpButton::OnPress(flags, point);
}
