// The handle under the preview with which the user drags the paper length
// (in thousandths of an inch) between 1001 and the driver's maximum. Its
// bottom edge marks the length on the vertical ruler.
#pragma once
#include "BubBmpButton.h"

class PLenButton : public BubBmpButton {
 public:
  PLenButton();

  void OnPress(UINT flags, CPoint point) override;

  BOOL dragging;

 private:
  // The length at the press and the row of the owner it stands at: the
  // handle brought back there gives that length again, though a row of
  // pixels spans several lengths.
  long startLength;
  long startRow;
  // From the pressed point down to the handle's bottom edge, the row its
  // length stands at: the handle moves with the pointer, without a jump.
  long grabOffset;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
