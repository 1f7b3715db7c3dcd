// The base of the main window's two bars: it continues the desktop
// picture behind itself, shows the balloon of the target under the mouse
// after a short rest, and turns clicks on its targets into their calls.
#pragma once
#include "ControlBar.h"
#include "DropTarget.h"
#include "Tip.h"

class CTipBar : public CControlBar {
 public:
  CTipBar();
  BOOL Create(CWnd* parent, DWORD style, UINT id);
  void SetHoverTimer(UINT_PTR id);

  // The target at a screen point, or none.
  virtual CDropTarget* HitTest(int x, int y) = 0;
  virtual CTipRecord* TipTargetAt(int x, int y) { return HitTest(x, y); }
  // Highlights the target under a dragged stack (none: no highlight).
  virtual void SetHoverTarget(CDropTarget* target) = 0;

  // Fields after the base.
  int created;
  CTip tip;
  int hoverState;  // -2 idle, 0 a tip shown, -1 just hidden
  CTipRecord* hoverRecord;

 protected:
  // The window whose activity lets tips show, and whose status bar they use.
  CWnd* tipOwner() const;
  bool ownerActive() const;
  void idleStatus();
  // The balloon of a target, at the middle of its top edge.
  void showTipOf(const CTipRecord* record);
  void OnMouseMove(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnMove(int x, int y);
  DECLARE_MESSAGE_MAP()

 private:
  // Calls the target under a point of the bar with the point on the
  // screen; false when no target lies there.
  bool callTarget(void (CDropTarget::*call)(UINT, int, int), UINT flags, CPoint point);
  void killHoverTimers();
  void showAtOnce(CTipRecord* record);
};

constexpr UINT_PTR kTipDelayTimer = 101;
constexpr UINT_PTR kTipWatchTimer = 102;
constexpr UINT_PTR kTipGraceTimer = 103;
