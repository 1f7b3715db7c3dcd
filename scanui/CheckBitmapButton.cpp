/*
 * Turns the stored check state into owner-draw flags before the base class draws the button.
 */
#include "CheckBitmapButton.h"

#include "RegionButton.h"

CCheckBitmapButton::CCheckBitmapButton() : checked(0), controlId(0) {}

int CCheckBitmapButton::SetCheck(int state) {
  checked = state;
  if (!controlId && m_hWnd) controlId = static_cast<UINT>(GetDlgCtrlID());
  DrawButtonNow(this, controlId, state);
  return checked;
}

void CCheckBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  // A checked button is passed on as focused and selected at once. When either flag has to be
  // added, a full redraw is requested too, because the picture changes.
  const UINT both = ODS_FOCUS | ODS_SELECTED;
  if (checked) {
    if ((item->itemState & both) != both) item->itemAction |= ODA_DRAWENTIRE;
    item->itemState |= both;
  } else if (item->itemState & ODS_FOCUS) {
    item->itemState &= ~static_cast<UINT>(ODS_FOCUS);
    item->itemAction |= ODA_DRAWENTIRE;
  }
  BubBmpButton::DrawItem(item);
}

void CCheckBitmapButton::OnPress(UINT flags, CPoint point) {
  BubBmpButton::OnPress(flags, point);
  if (cursor && m_hWnd) ::SetCursor(cursor);
}
