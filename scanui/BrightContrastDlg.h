// The "Brightness/Contrast Settings" tool window: brightness and contrast
// of one channel at a time (master, red, green, blue; master alone for gray
// jobs), each -100..100, in steps of 1 and 10 that repeat while held. Every
// change re-renders the preview through the tone tables.
#pragma once
#include "CheckBitmapButton.h"
#include "ScanWindowLinks.h"
#include "ToolWindow.h"
#include "UISpinButton.h"

class CBrightContrastDlg : public ToolWindow, public StepOwner {
 public:
  explicit CBrightContrastDlg(CWnd* owner);

  BOOL OnInitDialog() override;
  // Bit CHANNEL_GRAY_MODE: master alone, channel buttons disabled; else
  // the channel 1..3 (anything else is master).
  void SetChannelMode(int state) override;
  int GetChannelMode() const override { return channelState; }
  void InvalidateValues(int erase) override;
  void StepValue();
  void StepPressed() override;

  CCheckBitmapButton redButton, greenButton, blueButton, masterButton;
  BubBmpButton resetButton;
  // Brightness +1, +10, -1, -10, then contrast the same.
  UISpinButton stepButtons[8];
  CCheckBitmapButton* currentChannelButton;
  int channelState;
  RECT brightnessBox;
  RECT contrastBox;
  int digitX[4];

 protected:
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);
  void OnTimer(UINT_PTR id);
  void OnChannel(UINT id);
  void OnReset();
  DECLARE_MESSAGE_MAP()

 private:
  // A gray scan takes the master's values whatever channel colour had.
  int channel() const { return (channelState & CHANNEL_GRAY_MODE) ? 0 : channelState; }
  void drawValues(CDC* dc);
};
