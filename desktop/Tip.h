// The balloon tip the bars show over their targets: a picture of a
// balloon (tail left, or tail right near the bar's right end) with the
// target's text, shaped so that what lies under it shows around it.
#pragma once
#include "ClassLib.h"

class CTip : public CWnd {
  DECLARE_DYNAMIC(CTip)

 public:
  CTip();
  ~CTip() override;
  BOOL Create(CWnd* ownerBar);
  // x, y: screen point of the target (middle of its top edge, 10 down).
  void Show(const char* text, int x, int y);
  void Hide();

  // Fields.
  CString className;
  CString text;
  CBitmap balloon;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  // A click on the balloon leaves the main window active.
  int OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* ownerBar = nullptr;
};

constexpr int kBalloonWidth = 165;
constexpr int kBalloonHeight = 82;
constexpr UINT kBalloonTailLeft = 360;
constexpr UINT kBalloonTailRight = 361;
// The smallest text height a long tip is made to fit with.
constexpr int kTipSmallestText = 9;
