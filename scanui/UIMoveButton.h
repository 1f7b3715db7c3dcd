// A marker that the user drags along a histogram; each move is reported to
// its owner (the parent window), and the release redraws the preview.
#pragma once
#include "BubBmpButton.h"

enum : int { OWNER_SHADOW_HIGHLIGHT = 0, OWNER_THRESHOLD = 1 };

class UIMoveButton : public BubBmpButton {
 public:
  UIMoveButton();

  void SetOwnerKind(int kind) { ownerKind = kind; }
  void OnPress(UINT flags, CPoint point) override;

  BOOL dragging;
  int ownerKind;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* wnd);
  DECLARE_MESSAGE_MAP()
};
