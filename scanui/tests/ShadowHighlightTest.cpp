#include "ShadowHighlightDlg.h"

#include "PanelTestSupport.h"
#include "PreviewStandIn.h"

namespace {

class ShadowHighlightTest : public PanelTest {
 protected:
  PreviewStandIn& preview() { return *static_cast<PreviewStandIn*>(theScannerDialog->Preview()); }
  // Also shows a panel that was closed before; the handle is stored before pumping so that the
  // other helpers can use it.
  CShadowHighlightDlg* openSH() {
    CShadowHighlightDlg* panel = openPanel<CShadowHighlightDlg>(121);
    if (panel) window = panel->m_hWnd;
    pump();
    return panel;
  }
  // The rectangle comes in screen coordinates and is mapped to the panel's client area, the
  // coordinates MoveMarker works in.
  int markerLeft(int id) {
    RECT m;
    ::GetWindowRect(::GetDlgItem(window, id), &m);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&m), 2);
    return m.left;
  }
  std::string text(int id) {
    char t[32] = "";
    ::GetDlgItemTextA(window, id, t, sizeof t);
    return t;
  }
  HWND window = nullptr;
};

TEST_F(ShadowHighlightTest, TheShadowMarkerStopsBeforeTheHighlight) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  currentSettings->highlight[2] = 100;
  CShadowHighlightDlg* panel = openSH();
  ASSERT_NE(panel, nullptr);
  click(window, 160);  // green
  EXPECT_EQ(panel->GetChannel(), 2);
  EXPECT_EQ(text(141), "100");
  const int highlightAt = markerLeft(186);
  ::SendMessageA(::GetDlgItem(window, 185), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  // Cleared first, so that the 2 read below can only come from the marker's move.
  theScannerDialog->presetIndex = 0;
  // Aims 40 pixels beyond the highlight marker; the shadow marker stops one pixel short of it, and
  // the shadow level stays at 99 or less against the highlight's 100.
  panel->MoveMarker(highlightAt + 40, 0);
  EXPECT_EQ(markerLeft(185), highlightAt - 1);
  EXPECT_LE(currentSettings->shadow[2], currentSettings->highlight[2] - 1);
  EXPECT_EQ(currentSettings->highlight[2], 100);
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
  EXPECT_EQ(text(140), std::to_string(currentSettings->shadow[2]));
  // Another window taking the mouse ends the marker's drag.
  ::SetCapture(dialog);
  EXPECT_FALSE(panel->shadowMarker.dragging);
  ::ReleaseCapture();

  click(window, 151);
  // Reset covers all four channels, not just the green one on show.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(currentSettings->shadow[c], 0);
    EXPECT_EQ(currentSettings->highlight[c], 255);
  }
  EXPECT_EQ(text(140), "0");
  EXPECT_EQ(text(141), "255");
}

TEST_F(ShadowHighlightTest, AGrayJobHasOnlyTheMasterAndASmallHistogramDrawsAgainst128) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000);
  // 100 pixels of level 60, nothing else.
  preview().SetImage(10, 10, PIXEL_TYPE_ONE_CHANNEL, std::vector<BYTE>(100, 60));
  // The image and its frame are in place before the panel opens, as the histogram is already
  // counted when openSH returns.
  preview().mappedFrame = {0, 0, 10, 10};
  CShadowHighlightDlg* panel = openSH();
  ASSERT_NE(panel, nullptr);
  for (int id = 158; id <= 161; ++id) EXPECT_FALSE(enabled(window, id)) << id;
  EXPECT_EQ(panel->masterButton.GetCheck(), 1);
  EXPECT_TRUE(enabled(window, 189));
  EXPECT_EQ(panel->histogram[60], 100u);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Frame (26, 69)-(237, 196) less 3 pixels each side: 256 units over 205 pixels.
  const int x = 29 + (60 * 205 + 128) / 256;
  // Level 60 falls at x = 29 + 12428 / 256 = 29 + 48 = 77. The bar stands on the bottom line, so
  // the heights below are measured upwards from it.
  const int bottom = 195;
  EXPECT_EQ(screenPixel(window, x, bottom - 20), RGB(0, 0, 0));
  EXPECT_EQ(screenPixel(window, x, bottom - 40), RGB(0, 0, 0));
  // 100 against 128 over 127 pixels, in steps of 2: 50 pixels high, not the
  // whole frame as against 100 alone.
  EXPECT_EQ(screenPixel(window, x, bottom - 60), RGB(255, 255, 255));
  // Six pixels to the right lies near level 67, which has no pixels, so nothing is drawn there.
  EXPECT_EQ(screenPixel(window, x + 6, bottom - 20), RGB(255, 255, 255));
}

TEST_F(ShadowHighlightTest, AColourPreviewForAGrayJobShowsNoHistogramAndNoPointTools) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000);
  // 10 x 10 pixels of three bytes each make the 300 bytes.
  preview().SetImage(10, 10, PIXEL_TYPE_RGB, std::vector<BYTE>(300, 60));
  preview().mappedFrame = {0, 0, 10, 10};
  CShadowHighlightDlg* panel = openSH();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->typeMismatch);
  EXPECT_FALSE(enabled(window, 189));
  EXPECT_FALSE(enabled(window, 188));
}

TEST_F(ShadowHighlightTest, TheBlackPointToolSetsTheShadowFromAClickAndLosingTheMouseEndsTheDrag) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  CShadowHighlightDlg* panel = openSH();
  ASSERT_NE(panel, nullptr);
  // Master of a colour job: no point tools.
  EXPECT_FALSE(enabled(window, 189));
  click(window, 159);  // red
  EXPECT_TRUE(enabled(window, 189));
  // A tool other than the default, to show that the pointer button gives back the tool used before
  // and not a fixed one.
  theScannerDialog->previewTool = 3;
  click(window, 189);
  EXPECT_EQ(preview().tool, 7);
  // The markers cannot be dragged while a point tool is active.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, 185)));
  sendMouse(window, WM_LBUTTONDOWN, 26 + 60, 120, MK_LBUTTON);
  EXPECT_TRUE(panel->mouseDragging);
  // The pixels per level: 193 / 255, about 0.757. A click 60 pixels into the histogram, which
  // starts at 26, gives 60 / 0.757 = 79.3, cut to 79.
  const float step = (237.0f - 18 - 26) / 255.0f;
  EXPECT_EQ(currentSettings->shadow[1], static_cast<int>(60 / step));
  // Only the chosen channel takes the level; the master keeps 0.
  EXPECT_EQ(currentSettings->shadow[0], 0);
  ::ReleaseCapture();
  // ReleaseCapture makes Windows send WM_CAPTURECHANGED, so the drag ends without any button-up
  // message.
  EXPECT_FALSE(panel->mouseDragging);
  click(window, 187);
  EXPECT_EQ(preview().tool, 3);
}

// The image type changed in the Basic settings window while this window
// was closed: showing it again fits the channel buttons to the type.
TEST_F(ShadowHighlightTest, ShowingAgainFollowsATypeChangedWhileHidden) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000);
  CShadowHighlightDlg* panel = openSH();
  ASSERT_NE(panel, nullptr);
  for (int id = 158; id <= 161; ++id) ASSERT_FALSE(enabled(window, id)) << id;
  ::SendMessageA(window, WM_CLOSE, 0, 0);
  pump();
  ASSERT_FALSE(::IsWindowVisible(window));
  HWND basic = openPanel<ToolWindow>(120)->m_hWnd;
  click(basic, 153);  // colour
  ASSERT_EQ(currentSettings->imageType, IMAGE_TYPE_COLOUR);
  // Closing only hides the panel: the same object comes back, with state from before that has to
  // be fitted to the new type.
  ASSERT_EQ(openSH(), panel);
  for (int id = 158; id <= 161; ++id) EXPECT_TRUE(enabled(window, id)) << id;
  click(window, 159);  // red
  // Red is left selected on purpose: a gray job has no such channel, so the next showing must fall
  // back to the master.
  EXPECT_EQ(panel->GetChannel(), 1);

  ::SendMessageA(window, WM_CLOSE, 0, 0);
  pump();
  click(basic, 154);  // gray
  ASSERT_EQ(openSH(), panel);
  for (int id = 158; id <= 161; ++id) EXPECT_FALSE(enabled(window, id)) << id;
  EXPECT_EQ(panel->GetChannel(), 0);
  EXPECT_EQ(panel->masterButton.GetCheck(), 1);
}

}  // namespace
