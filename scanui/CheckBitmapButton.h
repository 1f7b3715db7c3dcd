// The option and check buttons of the scanner windows: a checked button
// always shows its down picture, an unchecked one never its focus picture.
#pragma once
#include "BubBmpButton.h"

class CCheckBitmapButton : public BubBmpButton {
 public:
  CCheckBitmapButton();

  // Remembers the state and draws the button at once; returns the state.
  int SetCheck(int state);
  int GetCheck() const { return checked; }
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void OnPress(UINT flags, CPoint point) override;

  int checked;
  UINT controlId;
};
