// A borderless picture in the middle of the screen: the start-up splash,
// and the one shown while the text and colour engines work.
#pragma once
#include "AnimateCtrl.h"
#include "ClassLib.h"

class CSplashWnd : public CWnd {
  DECLARE_DYNAMIC(CSplashWnd)

 public:
  CSplashWnd();
  ~CSplashWnd() override;
  // The picture of that name from the bitmap library; a timeout of 0 keeps
  // it until it is clicked or hidden.
  void Show(const char* pictureName, int timeout);
  void Hide();

  // Fields, in this order.
  UINT captionId;
  CBitmap picture;
  CPalette picturePalette;
  CAnimateCtrl animation;

 protected:
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnButtonDown(UINT keys, CPoint point);
  void OnPaletteChanged(CWnd* wnd);
  DECLARE_MESSAGE_MAP()
};

// The splash's timer and its clip control.
constexpr UINT_PTR kSplashTimer = 911;
constexpr UINT kSplashAnimationId = 1009;
