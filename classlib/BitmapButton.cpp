/*
 * Draws a button from up to four bitmaps: up, pressed, focused and disabled. Only the up picture
 * is required; it gives the button its size and stands in for a state that has no picture of its
 * own. The pictures have to be loaded before the button is painted, as DrawItem otherwise draws
 * nothing.
 */
#include "Controls.h"
#include "Dc.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
  return LoadBitmaps(MAKEINTRESOURCEA(up), down ? MAKEINTRESOURCEA(down) : nullptr,
                     focus ? MAKEINTRESOURCEA(focus) : nullptr,
                     disabled ? MAKEINTRESOURCEA(disabled) : nullptr);
}

BOOL CBitmapButton::LoadBitmaps(const char* up, const char* down, const char* focus,
                                const char* disabled) {
  // The old pictures go first, so after a failed load the button has none at all.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(up)) return FALSE;
  // The other pictures are optional.
  if (down) m_bitmapSel.LoadBitmap(down);
  if (focus) m_bitmapFocus.LoadBitmap(focus);
  if (disabled) m_bitmapDisabled.LoadBitmap(disabled);
  return TRUE;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  CString stem;
  GetWindowText(stem);
  // A caption of "OK" loads OKU, OKD, OKF and OKX; only a missing OKU counts as failure.
  if (!LoadBitmaps(stem + "U", stem + "D", stem + "F", stem + "X")) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP info;
  if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&info)) return;
  SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CBitmap* picture = &m_bitmap;
  // The order sets the priority: a button both pressed and focused shows the pressed picture if
  // there is one.
  if ((item->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject)
    picture = &m_bitmapSel;
  else if ((item->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject)
    picture = &m_bitmapFocus;
  else if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
    picture = &m_bitmapDisabled;
  if (!picture->m_hObject) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* old = memory.SelectObject(picture);
  const RECT& r = item->rcItem;
  dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, 0, 0, SRCCOPY);
  // The picture must leave the memory DC, since a bitmap can be selected into only one DC at a
  // time.
  memory.SelectObject(old);
}
