// A step button: a press makes one step of its owner (the parent window)
// and starts the owner's repeat timer, which steps again every 300 ms
// until the button is released.
#pragma once
#include "BubBmpButton.h"

enum : int { OWNER_BASIC = 0, OWNER_BRIGHT_CONTRAST = 1 };

class UISpinButton : public BubBmpButton {
 public:
  UISpinButton();

  void SetOwnerKind(int kind) { ownerKind = kind; }
  void OnPress(UINT flags, CPoint point) override;

  BOOL spinPressed;
  int ownerKind;

 protected:
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  static HWND repeatingOwner;  // the window whose repeat timer runs
};
