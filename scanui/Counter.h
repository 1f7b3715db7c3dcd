// The odometer on which the scanner dialog shows, and the user rolls, the
// scan resolution: the left button rolls a digit up (carrying into the
// digits on its left), the right button down (borrowing), a held button
// repeats faster, the middle button resets to 300. A settled change becomes
// the current job's resolution. During transfers it shows a percentage.
#pragma once
#include <vector>

#include "Collections.h"
#include "CounterComponent.h"
#include "Gdi.h"
#include "Wnd.h"

enum : UINT { COUNTER_ID = 1003 };
enum : UINT_PTR { COUNTER_TIMER = 1004 };

class CCounter : public CWnd {
 public:
  // Covers the parent's client area with cells equal cells of the strip
  // bitmapId (12 cells stacked: 0..9, 0 again, %) from module.
  CCounter(HINSTANCE module, UINT cursorId, UINT bitmapId, CWnd* parent, int cells, int maximum);
  ~CCounter() override;

  void SetValue(int value);
  void ShowPercent(int percent);
  void Increment(int cell) { StartChange(cell, TRUE); }
  void Decrement(int cell) { StartChange(cell, FALSE); }

  // The digits read left to right; -1 while any cell rolls.
  int CurrentValue() const;
  int CellDigit(int cell) const;
  // The strip position a cell shows, in cells (11 is the percent sign).
  int CellPicture(int cell) const;
  int CellCount() const { return cellCount; }

  BOOL settled;
  CObArray components;
  std::vector<RECT> cellRects;
  CBitmap strip;
  UINT_PTR timerId;
  int tickCount;
  int cellCount;
  int maximum;
  BOOL finished;
  BOOL leftHeld;
  BOOL rightHeld;
  int hotCell;

 protected:
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnMButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* gainer);
  DECLARE_MESSAGE_MAP()

 private:
  CCounterComponent* component(int cell) const;
  int cellAt(CPoint point) const;
  int place(int cell) const;
  // Whether one step of cell keeps the value the cells roll to within
  // 1..maximum.
  BOOL mayChange(int cell, BOOL up) const;
  void StartChange(int cell, BOOL up);
  void applySettledValue();
  // A button released where the counter cannot see it ends the repeat,
  // so the roll settles and its value is applied.
  void dropHeldButtons();
  void drawCell(CDC* dc, int cell, BOOL inverted);

  // The value the cells show once every pending step has been made.
  int targetValue;

  static BOOL mouseCaptured;
  static int lastHighlighted;
};
