/*
 * Edits the black-and-white threshold of the current job with one marker under the histogram and
 * shows how many pixels lie at or below it. OnShowWindow fills the histogram from the preview;
 * MoveMarker then changes the threshold alone, and OnPaint derives count and percentage from the
 * stored bins again. The numbers are painted as text by OnPaint, so a change becomes visible by
 * invalidating their rectangles. currentSettings may be null, in which case the default threshold
 * is displayed and nothing is stored.
 */
#include "ThresholdDlg.h"

#include <cstdio>

#include "CString.h"
#include "Gdi.h"
#include "HistogramDrawing.h"
#include "PanelLayout.h"
#include "JobList.h"
#include "ScannerDialog.h"

namespace {

enum : int {
  IDC_FRAME = 205, IDC_TRACK = 184, IDC_MARKER = 206, IDC_RESET = 151,
  IDC_THRESHOLD_LABEL = 143, IDC_THRESHOLD = 144, IDC_COUNT_LABEL = 145, IDC_COUNT = 146,
  IDC_PERCENT_LABEL = 147, IDC_PERCENT = 148, IDC_EMPTY = 149,
};
enum : UINT { IDB_TRACK = 326, IDS_THRESHOLD = 21304, IDS_COUNT = 21305, IDS_PERCENT = 21306 };
// Middle of the 0 to 255 range; used at creation, on reset and for display without a current job.
constexpr int DEFAULT_THRESHOLD = 128;

const ControlPlace kLayout[] = {{IDC_FRAME, 25, 37, 212, 135},          {IDC_TRACK, 25, 176, 212, 5},
               {IDC_MARKER, 25, 173, 9, 10},           {IDC_RESET, 239, 30, 63, 55},
               {IDC_THRESHOLD_LABEL, 25, 200, 90, 17}, {IDC_THRESHOLD, 115, 200, 63, 17},
               {IDC_COUNT_LABEL, 25, 218, 63, 17},     {IDC_COUNT, 95, 218, 63, 17},
               {IDC_PERCENT_LABEL, 162, 218, 72, 17},  {IDC_PERCENT, 234, 218, 73, 17},
               {IDC_EMPTY, 307, 218, 63, 17}};

void toneChanged() {
  if (theScannerDialog) theScannerDialog->presetIndex = PRESET_USER;
}

}  // namespace

BEGIN_MESSAGE_MAP(CThresholdDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_CTLCOLOR()
  ON_COMMAND(IDC_RESET, OnReset)
END_MESSAGE_MAP()

CThresholdDlg::CThresholdDlg(CWnd* owner)
    : ToolWindow(IDD_THRESHOLD, owner, Panel{}), histogram(HISTOGRAM_BLOCK, 0), typeMismatch(FALSE) {
  marker.LoadBitmaps(327, 327, 327, 487);
  resetButton.LoadBitmaps(383, 384, 383, 385);
  resetButton.SetTipId(21182);
  // The bitmaps are loaded before this because OnInitDialog sizes marker and button to them.
  CreatePanel();
  if (!m_hWnd) return;
  // Kept where it is made: the owner's first placement only records the size.
  MoveWindow(100, 50, savedWidth, savedHeight, FALSE);
  // Zero marks the size as unrecorded, so the next MoveTo measures the window instead of moving
  // it.
  savedWidth = savedHeight = 0;
}

BOOL CThresholdDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  PlaceControls(m_hWnd, kLayout);
  marker.SubclassDlgItem(IDC_MARKER, this);
  marker.SizeToContent();
  resetButton.SubclassDlgItem(IDC_RESET, this);
  resetButton.SizeToContent();
  SubclassControls3d();
  // Creating the window sets the current job's threshold to the default, whatever it held before.
  if (currentSettings) currentSettings->threshold = DEFAULT_THRESHOLD;
  marker.SetOwnerKind(OWNER_THRESHOLD);
  return TRUE;
}

// Adds bins 0 up to and including the threshold. With bins 5, 3, 2 and threshold 2 the count is
// 10. The second loop condition keeps a threshold beyond the last bin from reading past the first
// channel.
uint32_t CThresholdDlg::CountAtOrBelow() const {
  const int threshold = currentSettings ? currentSettings->threshold : DEFAULT_THRESHOLD;
  uint32_t count = 0;
  for (int i = 0; i <= threshold && i < HISTOGRAM_BINS; ++i) count += histogram[static_cast<size_t>(i)];
  return count;
}

// Uses the first HISTOGRAM_BINS entries, the same ones as CountAtOrBelow. A count of 10 out of 40
// gives 25.0; an empty histogram gives 0 instead of a division by zero.
double CThresholdDlg::Percentage() const {
  double total = 0;
  for (int i = 0; i < HISTOGRAM_BINS; ++i) total += histogram[static_cast<size_t>(i)];
  return total > 0 ? CountAtOrBelow() / total * 100.0 : 0.0;
}

void CThresholdDlg::FormatPercentage(double value, char (&text)[32]) {
  // Six characters with two decimals: 25 becomes " 25.00" and 100 becomes "100.00", so the text
  // keeps its length.
  std::snprintf(text, sizeof text, "%6.2f", value);
}

// Sets the marker from the stored threshold, the opposite direction to MoveMarker. With a frame
// from 25 to 237 and a 9-pixel marker, 128 gives 128 * 203 / 255 = 101 and x = 126.
void CThresholdDlg::placeMarker() {
  if (!currentSettings || !marker.m_hWnd) return;
  RECT frame = {}, m = {};
  GetControlRect(IDC_FRAME, &frame);
  GetControlRect(IDC_MARKER, &m);
  const int w = m.right - m.left;
  const float s = static_cast<float>(frame.right - w - frame.left) / 255.0f;
  int x = frame.left + static_cast<int>(currentSettings->threshold * s);
  if (x < frame.left) x = frame.left;
  if (x > frame.right - w) x = frame.right - w;
  marker.SetWindowPos(nullptr, x, m.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Erases and repaints one number's area; OnPaint writes the new text there.
void CThresholdDlg::invalidateValue(int id) {
  RECT r = {};
  GetControlRect(id, &r);
  InvalidateRect(&r, TRUE);
}

void CThresholdDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (!show) return;
  invalidateValue(IDC_THRESHOLD);
  placeMarker();
  typeMismatch = FALSE;
  if (theScannerDialog && theScannerDialog->Preview() && currentSettings) {
    const SIZE image = theScannerDialog->Preview()->ImageSize();
    // Without an image the histogram keeps its earlier counts, and typeMismatch stays FALSE.
    if (image.cx > 0 && image.cy > 0) {
      std::vector<BYTE> line(static_cast<size_t>(image.cx) * 3);
      // The line buffer holds one image row at three bytes per pixel. A result of 2 is taken as a
      // mismatch of image type.
      typeMismatch = theScannerDialog->ComputeHistogram(histogram.data(), line.data(), currentSettings) == 2;
    }
  }
  invalidateValue(IDC_PERCENT);
  invalidateValue(IDC_COUNT);
  // No erasing is needed, because OnPaint covers the window with the background bitmap.
  Invalidate(FALSE);
  // With a mismatch there are no valid counts to set a threshold by, so marker and reset are
  // disabled.
  marker.EnableWindow(!typeMismatch);
  resetButton.EnableWindow(!typeMismatch);
}

// Limits the marker to the track, then turns its left edge into a threshold. The histogram itself
// is not recomputed, since moving the threshold does not change the bins.
void CThresholdDlg::MoveMarker(int x, int) {
  if (!currentSettings) return;
  RECT frame = {}, track = {}, m = {};
  GetControlRect(IDC_FRAME, &frame);
  GetControlRect(IDC_TRACK, &track);
  GetControlRect(IDC_MARKER, &m);
  const int w = m.right - m.left;
  if (x < track.left) x = track.left;
  if (x > track.right - w) x = track.right - w;
  marker.SetWindowPos(nullptr, x, m.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Two marker widths are taken off here, one in placeMarker. With a frame from 25 to 237 and a
  // 9-pixel marker the step is 194 / 255: x = 126 gives 132, and the last position, 228, gives
  // 266, which is cut to 255.
  const float s = static_cast<float>(frame.right - 2 * w - frame.left) / 255.0f;
  int value = static_cast<int>(static_cast<float>(x - frame.left) / s);
  if (value < 0) value = 0;
  if (value > 255) value = 255;
  currentSettings->threshold = static_cast<int16_t>(value);
  invalidateValue(IDC_THRESHOLD);
  invalidateValue(IDC_PERCENT);
  invalidateValue(IDC_COUNT);
  toneChanged();
}

void CThresholdDlg::OnReset() {
  // Stored before placeMarker, which reads the threshold from currentSettings.
  if (currentSettings) currentSettings->threshold = DEFAULT_THRESHOLD;
  placeMarker();
  ShowWindow(SW_SHOWNA);
  if (theScannerDialog && theScannerDialog->Preview()) theScannerDialog->Preview()->Refresh();
}

// The statics show the background through them.
HBRUSH CThresholdDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  // A stock brush belongs to the system, so it is not deleted.
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CThresholdDlg::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  DrawBitmapAtControl(&dc, IDB_TRACK, IDC_TRACK);
  dc.SetBkMode(TRANSPARENT);
  // Light text: the background is dark here.
  dc.SetTextColor(RGB(232, 236, 242));
  const struct {
    UINT text;
    int place;
  } labels[] = {{IDS_THRESHOLD, IDC_THRESHOLD_LABEL}, {IDS_COUNT, IDC_COUNT_LABEL}, {IDS_PERCENT, IDC_PERCENT_LABEL}};
  for (const auto& l : labels) {
    CString text;
    RECT r = {};
    GetControlRect(l.place, &r);
    // A label whose string does not load is left out; the others are still drawn.
    if (text.LoadString(l.text)) dc.DrawText(text, text.GetLength(), &r, DT_LEFT);
  }
  char text[32];
  RECT r = {};
  std::snprintf(text, sizeof text, "%d", currentSettings ? currentSettings->threshold : DEFAULT_THRESHOLD);
  GetControlRect(IDC_THRESHOLD, &r);
  dc.TextOut(r.left, r.top, text);
  // Count and percentage are computed anew for every paint, so they cannot lag behind the
  // threshold.
  FormatPercentage(Percentage(), text);
  GetControlRect(IDC_PERCENT, &r);
  dc.TextOut(r.left, r.top, text);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(CountAtOrBelow()));
  GetControlRect(IDC_COUNT, &r);
  dc.TextOut(r.left, r.top, text);

  RECT frame = {};
  GetControlRect(IDC_FRAME, &frame);
  ClearHistogramFrame(&dc, frame);
  if (typeMismatch)
    DrawHistogramUnavailable(&dc, frame);
  else
    DrawHistogram(this, &dc, frame, histogram.data(), RGB(0, 0, 0));
  // Background and track have just been painted where the marker sits, so it has to draw itself on
  // top again.
  marker.Invalidate(FALSE);
}
