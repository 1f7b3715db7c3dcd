// The main scanner dialog's tool windows (Basic, Brightness/Contrast,
// Threshold, Job manager, Shadow/Highlight, Gamma, Auto, Scan information,
// About): what the dialog asks of them. Each panel implements what applies
// to it; the rest answers as an untouched panel would.
#pragma once
#include <vector>

#include "SkinDialog.h"

enum : UINT {
  IDD_BASIC = 150,
  IDD_BRIGHT_CONTRAST = 172,
  IDD_THRESHOLD = 204,
  IDD_JOB_MANAGER = 210,
  IDD_SHADOW_HIGHLIGHT = 183,
  IDD_GAMMA = 193,
  IDD_AUTO = 242,
  IDD_SCAN_INFO = 370,
  IDD_ABOUT = 248,
  IDB_TOOL_BACKGROUND = 430,
};

// Channel states of the Brightness/Contrast and Gamma windows: master
// alone, the channel buttons disabled.
enum : int { CHANNEL_GRAY_MODE = 0x80 };

class ToolWindow : public CSkinDialog {
 public:
  ~ToolWindow() override;

  // Makes a panel's window (hidden), once the panel object is whole; the
  // client area is 312 x 257 whatever the template's dialog units give.
  BOOL CreatePanel();
  BOOL Exists() const { return m_hWnd != nullptr; }

  // Brightness/Contrast: bit 0x80 gray mode, else the channel.
  virtual void SetChannelMode(int state) { channelMode = state; }
  virtual int GetChannelMode() const { return channelMode; }
  virtual void InvalidateValues(int mask);
  // Shadow/Highlight.
  virtual void SetColourFlag(int flag) { colourFlag = flag; }
  virtual void SelectChannel(int) {}
  virtual void RefreshHistogram(BOOL) {}
  virtual int GetChannel() const { return 0; }
  // Gamma: whether the gray mode changed.
  virtual BOOL SetGrayMode(BOOL gray);
  virtual void SetChannel(int) {}
  virtual void RedrawForMode() {}
  virtual void InvalidateGraph(int erase) {
    if (m_hWnd) Invalidate(erase);
  }
  virtual void SetReloadFlag() { reloadCurves = TRUE; }
  // Job manager.
  virtual void AddCurrentJobLine() {}
  virtual void SelectCurrentJob() {}
  // Basic settings.
  virtual void ShowResolution(int) {}
  // Shadow/Highlight: a point picked in the preview changed the levels.
  virtual void ShowPickedLevels() {}
  // Gamma: every curve the identity line, every gamma 1.0.
  virtual void ResetCurves();

  int channelMode = 0;
  int colourFlag = 0;
  BOOL grayMode = FALSE;
  BOOL reloadCurves = FALSE;

 protected:
  // A panel's constructor: a modeless window of the template owned by the
  // dialog, made by CreatePanel and hidden until the dialog places and
  // shows it.
  struct Panel {};
  ToolWindow(UINT templateId, CWnd* owner, Panel);

  // Runs once each time the window stops being visible, however it was
  // hidden: ShowWindow, the close box (the dialog's EndDialog hides without
  // WM_SHOWWINDOW), an owner being minimised, or destruction.
  virtual void OnHidden() {}
  LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);

  // Showing a window that is visible already (as the dialog does to make
  // it refresh) leaves it where it lies among the windows: it does not come
  // over the one the user works in.
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);

  void OnPaint();
  // The template's statics show the background through them.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  UINT templateId_;
  CWnd* owner_;
};

// Where the scanner dialog puts a tool window of the given size in the
// work area: its place in the dialog's grid (column 0 left, 1 right; rows
// 0..3 spread over the height) when that covers none of the open tool
// windows (taken). Else, in whole window steps down the edge columns (its
// own first) and the columns inward, the place that covers the least of
// them and then the least of the dialog (avoid); the first such place.
POINT PlaceToolWindow(const RECT& work, SIZE size, int column, int row, const std::vector<RECT>& taken,
                      const RECT& avoid);
