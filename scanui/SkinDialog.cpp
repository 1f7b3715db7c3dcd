/*
 * Gives the scanner windows their bitmap drawing and their placement. The bitmap helpers load a
 * resource into a short-lived BitmapSource, copy from it and let its destructor release it, so
 * nothing is cached between paints. PaintBackground records which bitmap it drew, and
 * RestoreBackground depends on that record to repair the area of one control. Positions come from
 * GetControlRect, so drawings follow the controls' actual places.
 */
#include "SkinDialog.h"

#include "Gdi.h"

namespace {

// A bitmap of the library's resources selected into a memory DC that is
// compatible with the target; nothing is drawn when it does not load.
class BitmapSource {
 public:
  // ready_ is set after every step has succeeded; an early return leaves it false, and callers
  // then skip drawing.
  BitmapSource(CDC* target, UINT id) {
    if (!bitmap_.LoadBitmap(id) || !memory_.CreateCompatibleDC(target)) return;
    old_ = memory_.SelectObject(bitmap_.m_hObject);
    bitmap_.GetBitmap(&info_);
    ready_ = true;
  }
  ~BitmapSource() {
    // The bitmap must leave the DC before it can be deleted. The members are then destroyed in
    // reverse order, the DC before the bitmap.
    if (ready_) memory_.SelectObject(old_);
  }
  bool ready() const { return ready_; }
  CDC* dc() { return &memory_; }
  int width() const { return info_.bmWidth; }
  int height() const { return info_.bmHeight; }

 private:
  CBitmap bitmap_;
  CDC memory_;
  HGDIOBJ old_ = nullptr;
  BITMAP info_ = {};
  bool ready_ = false;
};

}  // namespace

CSkinDialog::CSkinDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), savedHeight(0), savedWidth(0), backgroundBitmap(0) {}

void CSkinDialog::MoveTo(int x, int y, BOOL repaint) {
  // Two zeros mean that no size has been recorded; CThresholdDlg sets them back to zero to get the
  // first-call behaviour again.
  if (savedWidth || savedHeight) {
    MoveWindow(x, y, savedWidth, savedHeight, repaint);
    return;
  }
  RECT r;
  GetWindowRect(&r);
  savedWidth = r.right - r.left;
  savedHeight = r.bottom - r.top;
  // The rectangle is in screen coordinates; an owned pop-up is placed in
  // them too.
  MoveWindow(&r, repaint);
}

void CSkinDialog::GetControlRect(int id, RECT* out) const {
  HWND control = ::GetDlgItem(m_hWnd, id);
  // The caller's rectangle stays as it was, which is why callers start with an empty one.
  if (!control) return;
  ::GetWindowRect(control, out);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(out), 2);
}

void CSkinDialog::PaintBackground(CDC* dc, UINT bitmapId) {
  BitmapSource source(dc, bitmapId);
  if (!source.ready()) return;
  RECT client;
  GetClientRect(&client);
  // Copied one to one from (0, 0), so a client position is also a position in the bitmap.
  // RestoreBackground relies on this.
  dc->BitBlt(0, 0, client.right, client.bottom, source.dc(), 0, 0, SRCCOPY);
  backgroundBitmap = static_cast<int32_t>(bitmapId);
}

void CSkinDialog::RestoreBackground(CDC* dc, int controlId) {
  // Zero until PaintBackground has succeeded once, so there is nothing to restore before that.
  if (!backgroundBitmap) return;
  RECT r = {};
  GetControlRect(controlId, &r);
  BitmapSource source(dc, static_cast<UINT>(backgroundBitmap));
  if (!source.ready()) return;
  dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, source.dc(), r.left, r.top, SRCCOPY);
}

void CSkinDialog::StretchBitmapToControl(CDC* dc, UINT bitmapId, int controlId) {
  RECT r = {};
  GetControlRect(controlId, &r);
  BitmapSource source(dc, bitmapId);
  if (!source.ready()) return;
  // Shrinking a gradient must drop columns, not merge them into dark ones.
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, source.dc(), 0, 0,
                 source.width(), source.height(), SRCCOPY);
  // The DC belongs to the caller, so its stretch mode is put back.
  dc->SetStretchBltMode(oldMode);
}

void CSkinDialog::DrawBitmapAtControl(CDC* dc, UINT bitmapId, int controlId) {
  RECT r = {};
  GetControlRect(controlId, &r);
  DrawBitmapAt(dc, bitmapId, r.left, r.top);
}

void CSkinDialog::DrawBitmapAt(CDC* dc, UINT bitmapId, int x, int y) {
  BitmapSource source(dc, bitmapId);
  if (!source.ready()) return;
  dc->BitBlt(x, y, source.width(), source.height(), source.dc(), 0, 0, SRCCOPY);
}

void CSkinDialog::SetDrawingMap(CDC* dc, int left, int top, int right, int bottom, int extentX,
                                int extentY, int mapMode) {
  // The mapping mode comes first because fixed modes ignore the extents, and the window extent
  // precedes the viewport extent, as the isotropic mode requires. With top 10, bottom 60 and
  // extentY -51, logical y 50 lands on device y 60 - 50 = 10.
  dc->SetMapMode(mapMode);
  dc->SetWindowOrg(0, 0);
  dc->SetWindowExt(extentX, extentY);
  dc->SetViewportOrg(left, bottom);
  dc->SetViewportExt(right - left + 1, bottom - top + 1);
}

// Fills the box black and puts a two-pixel edge around it, light at the right and bottom and dark
// at the left and top, which makes it look sunken.
void CSkinDialog::DrawDigitFrame(CDC* dc, const RECT* box) {
  CPen black(PS_SOLID, 0, RGB(0, 0, 0));
  CBrush fill(RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->Rectangle(box);
  const RECT g = {box->left - 2, box->top - 2, box->right + 2, box->bottom + 2};
  {
    CPen light(PS_SOLID, 2, 0xF8F8F8);
    dc->SelectObject(&light);
    dc->MoveTo(g.right, g.top);
    dc->LineTo(g.right, g.bottom);
    dc->LineTo(g.left, g.bottom);
    CPen dark(PS_SOLID, 2, 0x303030);
    dc->SelectObject(&dark);
    // Continues from the bottom-left corner where the light line ended, so no MoveTo is needed.
    dc->LineTo(g.left, g.top);
    dc->LineTo(g.right, g.top);
    // The old pen returns before light and dark are destroyed at the end of this block; a pen
    // still selected cannot be deleted.
    dc->SelectObject(oldPen);
  }
  dc->SelectObject(oldBrush);
}

// Expects -999 to 9999: the minus sign shares x1 with the thousands, and 10000 would select
// resource 360, which is IDB_MINUS.
void CSkinDialog::DrawNumber(CDC* dc, int value, int x1, int x2, int x3, int x4, int y) {
  if (value < 0) {
    DrawBitmapAt(dc, IDB_MINUS, x1, y);
    value = -value;
  }
  const int thousands = value / 1000;
  const int hundreds = value / 100 % 10;
  const int tens = value / 10 % 10;
  if (thousands) DrawBitmapAt(dc, IDB_DIGIT_0 + thousands, x1, y);
  if (thousands || hundreds) DrawBitmapAt(dc, IDB_DIGIT_0 + hundreds, x2, y);
  // A zero is drawn once a higher digit has been: 305 shows 3, 0 and 5, while 7 shows just the
  // ones.
  if (thousands || hundreds || tens) DrawBitmapAt(dc, IDB_DIGIT_0 + tens, x3, y);
  DrawBitmapAt(dc, IDB_DIGIT_0 + value % 10, x4, y);
}
