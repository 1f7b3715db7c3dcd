// The "Threshold" tool window of line-art and halftone jobs: the preview's
// histogram with a marker for the job's threshold, and the threshold, the
// number of preview pixels at or below it and their percentage.
#pragma once
#include <cstdint>
#include <vector>

#include "ScanWindowLinks.h"
#include "ToolWindow.h"
#include "UIMoveButton.h"

class CThresholdDlg : public ToolWindow, public MarkerOwner {
 public:
  explicit CThresholdDlg(CWnd* owner);

  BOOL OnInitDialog() override;
  void MoveMarker(int x, int y) override;

  // Pixels of the frame at or below the threshold, and their share of the
  // frame's pixels in percent (0 for an empty frame).
  uint32_t CountAtOrBelow() const;
  double Percentage() const;
  // "%6.2f": two decimals, right-aligned in six characters.
  static void FormatPercentage(double value, char (&text)[32]);

  UIMoveButton marker;
  BubBmpButton resetButton;
  // ComputeHistogram fills up to four tables; the first is the frame's.
  std::vector<uint32_t> histogram;
  // The preview image's type is not the job's: no histogram.
  BOOL typeMismatch;

 protected:
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);
  void OnReset();
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void placeMarker();
  void invalidateValue(int id);
};
