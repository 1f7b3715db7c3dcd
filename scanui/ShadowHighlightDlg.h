// The "Shadow/Highlight Settings" tool window: the input black and white
// points of the current job per channel, set by dragging two markers under
// the preview's histogram or by picking a level with the black-point or
// white-point tool, in the preview or in the histogram.
#pragma once
#include <cstdint>
#include <vector>

#include "CheckBitmapButton.h"
#include "Gdi.h"
#include "ScanWindowLinks.h"
#include "ToolWindow.h"
#include "UIMoveButton.h"

enum : int { SH_TOOL_POINTER = 0, SH_TOOL_BLACK = 1, SH_TOOL_WHITE = 2 };

class CShadowHighlightDlg : public ToolWindow, public MarkerOwner {
 public:
  explicit CShadowHighlightDlg(CWnd* owner);

  BOOL OnInitDialog() override;
  // A negative channel keeps the current one.
  void SelectChannel(int channel) override;
  void RefreshHistogram(BOOL erase) override;
  int GetChannel() const override { return channel; }
  void SetColourFlag(int flag) override { colourFlag = flag; }
  void MoveMarker(int x, int y) override;
  void ShowPickedLevels() override;

  CCheckBitmapButton redButton, greenButton, blueButton, masterButton, whiteButton, blackButton, pointerButton;
  BubBmpButton resetButton;
  UIMoveButton shadowMarker, highlightMarker;
  int channel;
  CCheckBitmapButton* checkedChannelButton;
  int tool;
  BOOL shadowDragging, highlightDragging, mouseDragging;
  // Master, red, green and blue, as ComputeHistogram fills them.
  std::vector<uint32_t> histogram;
  BOOL typeMismatch;

 protected:
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);
  // The preview gets back the tool it had before a point tool.
  void OnHidden() override;
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* wnd);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnChannel(UINT id);
  void OnPointer();
  void OnBlackPoint();
  void OnWhitePoint();
  void OnReset();
  DECLARE_MESSAGE_MAP()

 private:
  int positionOf(int value) const;
  // Moves the marker's left edge to x (limited by the track and the other
  // marker) and stores the value there; whether the value changed.
  BOOL dragMarker(BOOL shadow, int x);
  void placeMarkers();
  void showValues();
  void selectTool(int newTool);
  BOOL inFrame(CPoint point) const;

  RECT frame;
  RECT track;
  int markerWidth;
  int savedPreviewTool;
  HCURSOR blackCursor;
  HCURSOR whiteCursor;
  CBrush valueBrush;
  COLORREF valueBackground;
};
