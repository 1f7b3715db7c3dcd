// What a desktop stack can be dropped on, clicked or double-clicked on the
// main window's bars: a rectangle with a title and a balloon text, and the
// four things a target does.
#pragma once
#include "ClassLib.h"

class CImageGroup;

class CTipRecord {
 public:
  CTipRecord() : rect{0, 0, 0, 0} {}
  virtual ~CTipRecord() = default;

  // In the client coordinates of the bar that owns the target.
  RECT rect;
  CString title;
  CString tipText;
};

class CDropTarget : public CTipRecord {
 public:
  CDropTarget() : icon(nullptr) {}
  ~CDropTarget() override = default;

  // The stack is the document's sole selection; coordinates are the
  // screen's, flags the mouse message's key flags.
  virtual void OnDropStack(CImageGroup*) {}
  virtual void OnDoubleClick(UINT, int, int) {}
  virtual void OnClick(UINT, int, int) {}
  virtual void OnRightClick(UINT, int, int) {}

  HICON icon;
};
