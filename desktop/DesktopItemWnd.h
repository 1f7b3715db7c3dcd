// One stack on the desktop: a small child window of the view that paints
// the stack's icon and turns clicks into selections, drags, the
// Properties command and the stack's context menu.
#pragma once
#include "ClassLib.h"

class CImageGroup;
class CKivView;

class CDesktopItemWnd : public CWnd {
  DECLARE_DYNAMIC(CDesktopItemWnd)

 public:
  explicit CDesktopItemWnd(CImageGroup* stack);
  // A visible child of the view at rect (view client coordinates).
  BOOL Create(CKivView* view, const RECT& rect);
  // Paints the parts of the icon the stack marked as changed.
  void RedrawStack();

  CImageGroup* stack;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT keys, CPoint point);
  void OnLButtonDblClk(UINT keys, CPoint point);
  void OnRButtonDown(UINT keys, CPoint point);
  DECLARE_MESSAGE_MAP()
};
