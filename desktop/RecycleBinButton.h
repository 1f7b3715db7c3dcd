// The recycle bin on the application bar: a dropped stack is removed, a
// double click brings the last removal back, the right button offers the
// bin's menu; its pictures show whether the bin holds anything.
#pragma once
#include "DropButton.h"

class CRecycleBinButton : public CDropButton {
 public:
  CRecycleBinButton();
  void UpdateBitmaps();

  void OnDropStack(CImageGroup* stack) override;
  void OnDoubleClick(UINT flags, int x, int y) override;
  void OnClick(UINT, int, int) override {}
  void OnRightClick(UINT flags, int x, int y) override;
};
