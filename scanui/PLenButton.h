// The handle under the preview with which the user drags the paper length
// (in thousandths of an inch) between 1001 and the driver's maximum.
#pragma once
#include "BubBmpButton.h"

class PLenButton : public BubBmpButton {
 public:
  PLenButton();

  void OnPress(UINT flags, CPoint point) override;

  BOOL dragging;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
