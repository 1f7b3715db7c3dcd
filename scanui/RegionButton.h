// A bitmap button that reacts only inside a polygon (the main dialog's
// eight tool-window buttons) and that the program can draw pressed.
#pragma once
#include "BubBmpButton.h"
#include "Gdi.h"

class CRegionButton : public BubBmpButton {
 public:
  CRegionButton();

  void SetRegion(const POINT* points, int count);
  // Draws the button at once, pressed (nonzero) or not; returns the state.
  int DrawPressed(int pressedState);
  void OnPress(UINT flags, CPoint point) override;

  CRgn region;
  int state;
  UINT controlId;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL inRegion(CPoint point) const;
};

// Draws a bitmap button's whole picture through its DrawItem, selected and
// focused or plain.
void DrawButtonNow(CButton* button, UINT controlId, int selected);
