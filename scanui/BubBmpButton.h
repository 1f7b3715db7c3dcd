// The bitmap button of the scanner windows: after the mouse has rested on
// it for 300 ms it shows its help text in a bubble, and when the mouse
// moves straight onto another such button that button takes the bubble
// over at once. Every bitmap button of the scanner windows derives from it.
#pragma once
#include "Controls.h"

class BubbleWnd;

enum : UINT_PTR { BUBBLE_TIMER = 256 };

class BubBmpButton : public CBitmapButton {
 public:
  BubBmpButton();
  ~BubBmpButton() override;

  void SetTipId(UINT id) { tipId = id; }
  // This button shows the cursor while the mouse is over it.
  void SetButtonCursor(UINT cursorId);
  // The left-button press; derived buttons replace it.
  virtual void OnPress(UINT flags, CPoint point);

  // The bubble all bitmap buttons share (null while none shows).
  static BubbleWnd* SharedBubble() { return sharedBubble; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  UINT tipId;
  BOOL pressed;
  HCURSOR cursor;
  HCURSOR previousCursor;

 protected:
  // The press's effect on the bubble: none while the button is held.
  void SuppressBubble();
  void ForgetButtonCursor() { cursor = nullptr; }

  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point) { OnPress(flags, point); }
  void OnLButtonUp(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  LRESULT OnBubbleQuery(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void stopHelpTimer();

  static BubbleWnd* sharedBubble;
  static BOOL helpTimerRunning;
  static HWND helpTimerOwner;
};
