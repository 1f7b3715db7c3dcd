// One of the ruler's two handles: a 7 x 9 knob the user drags up and down
// its track to tilt the ruler's line.
#pragma once
#include "ClassLib.h"

class CRulerWnd;

class CRollHandle : public CWnd {
 public:
  CRollHandle() : ruler(nullptr) {}
  BOOL Create(const char* name, const RECT& rect, CRulerWnd* owner);

  CRulerWnd* ruler;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
