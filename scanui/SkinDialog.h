// The base of every scanner window: a dialog drawn over bitmaps, with a
// placement that keeps the window's own size, and the drawing helpers the
// windows share (backgrounds, bitmaps over controls, curve coordinates and
// numbers in a digit box).
#pragma once
#include <cstdint>

#include "Dc.h"
#include "Dialog.h"

enum : UINT {
  IDB_DIGIT_0 = 350,  // 350 + digit
  IDB_MINUS = 360,
};

class CSkinDialog : public CDialog {
 public:
  CSkinDialog(UINT templateId, CWnd* parent);

  // The first call remembers the window's size and leaves it where it is;
  // later calls move it to (x, y) with that size.
  virtual void MoveTo(int x, int y, BOOL repaint);

  // The control's rectangle in client coordinates; unchanged without it.
  void GetControlRect(int id, RECT* out) const;
  void PaintBackground(CDC* dc, UINT bitmapId);
  void RestoreBackground(CDC* dc, int controlId);
  void StretchBitmapToControl(CDC* dc, UINT bitmapId, int controlId);
  void DrawBitmapAtControl(CDC* dc, UINT bitmapId, int controlId);
  void DrawBitmapAt(CDC* dc, UINT bitmapId, int x, int y);
  // Logical (0, 0) at the rectangle's bottom-left corner; extentY's sign
  // chooses the direction of the y axis.
  void SetDrawingMap(CDC* dc, int left, int top, int right, int bottom, int extentX, int extentY,
                     int mapMode);
  void DrawDigitFrame(CDC* dc, const RECT* box);
  // Up to four digits at x1 (thousands) .. x4 (ones), without leading zeros;
  // a negative value gets the minus sign at x1.
  void DrawNumber(CDC* dc, int value, int x1, int x2, int x3, int x4, int y);

  // The 3-D look of old systems' controls: today's controls draw their own
  // frames, so there is nothing to subclass.
  void SubclassControls3d() {}

  int32_t savedHeight;
  int32_t savedWidth;
  int32_t backgroundBitmap;
};
