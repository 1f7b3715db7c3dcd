#include "ThresholdDlg.h"

#include "PanelTestSupport.h"
#include "PreviewStandIn.h"

namespace {

class ThresholdTest : public PanelTest {
 protected:
  PreviewStandIn& preview() { return *static_cast<PreviewStandIn*>(theScannerDialog->Preview()); }
  // A gray preview of 100 x 80 whose left half is level 100 and right half
  // level 200; the job's frame covers its top-left 50 x 40 quarter plus
  // the column x = 50..59.
  void grayPreview() {
    std::vector<BYTE> pixels(100 * 80);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) pixels[static_cast<size_t>(y * 100 + x)] = x < 50 ? 100 : 200;
    preview().SetImage(100, 80, PIXEL_TYPE_ONE_CHANNEL, pixels);
    // 60 x 40 = 2400 pixels in the frame: 2000 of level 100 and, from the last ten columns, 400 of
    // level 200.
    preview().mappedFrame = {0, 0, 60, 40};
  }
  CThresholdDlg* openThreshold() {
    CThresholdDlg* panel = openPanel<CThresholdDlg>(126);
    if (panel) window = panel->m_hWnd;
    return panel;
  }
  static std::string percent(const CThresholdDlg* panel) {
    char text[32];
    CThresholdDlg::FormatPercentage(panel->Percentage(), text);
    return text;
  }
  HWND window = nullptr;
};

TEST_F(ThresholdTest, OpensAt128WhereItWasMadeAndCountsTheFramesPixels) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000, 1, IMAGE_TYPE_LINE_ART);
  // A value other than 128, to show that opening the panel sets the threshold itself.
  currentSettings->threshold = 40;
  grayPreview();
  CThresholdDlg* panel = openThreshold();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(currentSettings->threshold, 128);
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_FALSE(panel->typeMismatch);
  EXPECT_TRUE(enabled(window, 206));
  EXPECT_EQ(panel->CountAtOrBelow(), 50u * 40u);
  // 2000 of 2400 pixels. Dividing by the whole preview's 8000 would give 25 instead.
  const double expected = 50.0 * 40.0 / (60.0 * 40.0) * 100.0;
  EXPECT_DOUBLE_EQ(panel->Percentage(), expected);
  EXPECT_EQ(percent(panel), " 83.33");

  // Every pixel of the frame: 100 %, though the frame is smaller than the preview.
  currentSettings->threshold = 255;
  EXPECT_EQ(percent(panel), "100.00");
  // One below the darker level, so nothing counts; a threshold of 100 would include that half,
  // since equal levels count.
  currentSettings->threshold = 99;
  EXPECT_EQ(percent(panel), "  0.00");
  // The block holds all four tables ComputeHistogram may fill.
  EXPECT_EQ(panel->histogram.size(), 1024u);
}

TEST_F(ThresholdTest, TheMarkerSetsTheThresholdWithinItsTrack) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000, 1, IMAGE_TYPE_LINE_ART);
  grayPreview();
  CThresholdDlg* panel = openThreshold();
  ASSERT_NE(panel, nullptr);
  RECT m;
  ::GetWindowRect(::GetDlgItem(window, 206), &m);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&m), 2);
  // The track starts at 25 and ends at 237 less the marker's width of 9, so 203 pixels carry 255
  // steps: 128 * 203 / 255 = 101.9, cut to 101, puts the marker at 126.
  EXPECT_EQ(m.left, 25 + static_cast<int>(128 * ((237.0f - 9 - 25) / 255.0f)));
  theScannerDialog->presetIndex = 0;
  // Far past either end the marker stops at its track: 1000 gives 255 with its left edge at 228,
  // and -50 gives 0.
  panel->MoveMarker(1000, 0);
  EXPECT_EQ(currentSettings->threshold, 255);
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
  ::GetWindowRect(::GetDlgItem(window, 206), &m);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&m), 2);
  EXPECT_EQ(m.left, 237 - 9);
  panel->MoveMarker(-50, 0);
  EXPECT_EQ(currentSettings->threshold, 0);
  click(window, 151);
  EXPECT_EQ(currentSettings->threshold, 128);
  // Reset also has the preview drawn again, as its last recorded call shows.
  EXPECT_EQ(preview().calls.back(), "Refresh");
}

TEST_F(ThresholdTest, AColourPreviewForALineArtJobShowsNoHistogram) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000, 1, IMAGE_TYPE_LINE_ART);
  // Three bytes per pixel do not fit a line art job, which needs a one-channel preview; the panel
  // then disables its marker and reset button and reports 0 %.
  preview().SetImage(20, 20, PIXEL_TYPE_RGB, std::vector<BYTE>(20 * 20 * 3, 90));
  preview().mappedFrame = {0, 0, 20, 20};
  CThresholdDlg* panel = openThreshold();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->typeMismatch);
  EXPECT_FALSE(enabled(window, 206));
  EXPECT_FALSE(enabled(window, 151));
  EXPECT_EQ(percent(panel), "  0.00");
}

}  // namespace
