// The application bar's tab control: the three tabs over a film strip
// whose slots show the links of the chosen tab. It passes mouse moves and
// double clicks on to its bar, which knows the links.
#pragma once
#include "ClassLib.h"
#include "TabCtrl.h"

class CAppBarTabCtrl : public CTabCtrl {
 public:
  CAppBarTabCtrl();
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // As many slots (up to seven) as fit in width; the control takes the size
  // of the film that shows them.
  void SetMaxWidth(int width);

  // Fields.
  int slotCount;
  CBitmap film;
  RECT filmRect;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void paintFilm(HDC dc);
  void passToBar(UINT message, UINT flags, CPoint point);
};

// Slot i of the film, in the tab control's client coordinates.
constexpr int kSlotStep = 53;
inline RECT SlotRect(int i) { return RECT{42 + kSlotStep * i, 42, 88 + kSlotStep * i, 82}; }
