// The bitmap button of the bars: a drop target with four pictures (up,
// down, focus, disabled) that follows the mouse itself and passes every
// mouse message on to its bar, which turns clicks into target calls.
#pragma once
#include "ClassLib.h"
#include "DropTarget.h"

class CFrameWnd;

class CDropButton : public CWnd, public CDropTarget {
 public:
  CDropButton();
  ~CDropButton() override;

  BOOL Create(DWORD style, CWnd* parentBar, int commandId, int rightButtonPresses, int onBackground);
  // Names of the bitmap library's pictures; none leaves a picture empty.
  BOOL SetBitmaps(const char* up, const char* down, const char* focus, const char* disabled);
  void MoveTo(int x, int y);
  void TrackMouse(UINT message, UINT flags, int x, int y);
  // Enabled or greyed by the command's update handler: the bar's own
  // first, then the frame's, as a toolbar button would be.
  void UpdateFrom(CCmdTarget* bar, CFrameWnd* target, BOOL disableIfNoHandler);

  void OnDropStack(CImageGroup* stack) override;
  void OnClick(UINT flags, int x, int y) override;

  // Fields after the two bases.
  int rightButtonPresses;
  int onBackground;
  int commandId;
  int state;  // 0 up, 1 down, 2 focus, 3 disabled
  CBitmap upBitmap;
  CBitmap downBitmap;
  CBitmap focusBitmap;
  CBitmap disabledBitmap;

 protected:
  void OnPaint();
  void OnEnable(BOOL enable);
  void OnMouseMove(UINT flags, CPoint point) { TrackMouse(WM_MOUSEMOVE, flags, point.x, point.y); }
  void OnLButtonDown(UINT flags, CPoint point) { TrackMouse(WM_LBUTTONDOWN, flags, point.x, point.y); }
  void OnLButtonUp(UINT flags, CPoint point) { TrackMouse(WM_LBUTTONUP, flags, point.x, point.y); }
  void OnLButtonDblClk(UINT flags, CPoint point) { TrackMouse(WM_LBUTTONDBLCLK, flags, point.x, point.y); }
  void OnRButtonDown(UINT flags, CPoint point) { TrackMouse(WM_RBUTTONDOWN, flags, point.x, point.y); }
  void OnRButtonUp(UINT flags, CPoint point) { TrackMouse(WM_RBUTTONUP, flags, point.x, point.y); }
  LRESULT OnMouseLeave(WPARAM, LPARAM);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  int pressedState(UINT flags) const;
  void followPointer();
};

// The window of the command ids' main window (drop and click targets).
CWnd* DropCommandWindow();
