/*
 * Opens the gamma curve panel, works it with mouse messages and button clicks, and checks that
 * three things stay in step: the point lists in currentSettings, the table block held by
 * theJobList, and what the panel draws. Each test first shows the main dialog, then makes a job,
 * then opens the panel, since the panel edits the current job. Curve files pass through a file
 * dialog handler that stands in for the system dialog. A second fixture repeats the edits on
 * 12-bit jobs, whose lists and tables use a 4096 scale while the panel keeps to 256 levels.
 */
#include "GammaCurveDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CurveFile.h"
#include "CurveTables.h"
#include "FileDialog.h"
#include "JobList.h"
#include "PanelTestSupport.h"
#include "PreviewStandIn.h"
#include "ScannerSession.h"
#include "TempFolder.h"
#include "ToneCurves.h"
#include "ToneTables.h"

namespace {

using Points = std::vector<std::pair<long, long>>;
// Holds for jobs on the 256 scale only; the 12-bit tests expect the last point at {4095, 4095}.
const Points kIdentity = {{0, 0}, {255, 255}};
enum : int { IDC_SMOOTH = 197, IDC_SEGMENTAL = 198, IDC_GAMMA_VALUE = 122, IDC_UNDO = 201, IDC_SAVE = 199,
             IDC_LOAD = 200, IDC_RESET = 151 };

class GammaCurveTest : public PanelTest {
 protected:
  // The tests' handlers capture locals by reference, and those are gone once the test body has
  // ended, so the handler must not outlive it. ClipCursor(nullptr) frees the cursor if a test
  // stopped in the middle of a gamma drag, as the clip holds for the whole desktop.
  void TearDown() override {
    SetFileDialogHandler(nullptr);
    ::ClipCursor(nullptr);
    PanelTest::TearDown();
  }
  // Returns null when the panel does not open, so callers assert on the result before they use
  // panel or window. The pump lets waiting messages through before a test looks at the panel.
  CGammaCurveDlg* openGamma() {
    panel = openPanel<CGammaCurveDlg>(122);
    if (panel) window = panel->m_hWnd;
    pump();
    return panel;
  }
  // Replaces the points only. The table block still holds the old curve until RebuildCurveTables
  // or a click on the channel's button builds it again.
  static void setList(int c, const Points& points) {
    CHandleList* list = GetCurveList(*currentSettings, c);
    list->DeleteAll();
    for (const auto& p : points) list->AddHandle(p.first, p.second);
  }
  // The points come back on the job's own scale, so a 12-bit job gives values up to 4095 here.
  static Points listOf(int c) {
    Points out;
    const CHandleList* list = GetCurveList(*currentSettings, c);
    for (int i = 0; i < list->GetCount(); ++i) out.push_back({list->GetHandle(i)->x, list->GetHandle(i)->y});
    return out;
  }
  // Reads the 8-bit layout, 256 one-byte entries a channel, so channel 2 starts at byte 512. The
  // bytes are copied out before the unlock because the pointer is good only while the block is
  // locked. For 12-bit jobs use largeTableOf.
  static std::vector<int> tableOf(int c) {
    HGLOBAL block = theJobList->GetCurveTables();
    const BYTE* p = static_cast<const BYTE*>(::GlobalLock(block)) + c * 256;
    std::vector<int> out(p, p + 256);
    ::GlobalUnlock(block);
    return out;
  }
  static std::vector<int> identityTable() {
    std::vector<int> t(256);
    for (int i = 0; i < 256; ++i) t[i] = i;
    return t;
  }
  // The client point of curve coordinates (x, y), as the graph shows them.
  POINT toClient(long x, long y) const {
    const RECT& g = panel->graph;
    // Rounds to the nearest pixel and turns y over, as high levels lie near the top. With the
    // graph at 44, 72, 193, 210, the point (100, 100) gives (102, 156). A pixel spans about 1.7
    // curve units, so the way back through curveAt need not return the same point; tests therefore
    // take their expected values from curveAt.
    return POINT{g.left + (x * (g.right - g.left) + 128) / 256, g.top + ((256 - y) * (g.bottom - g.top) + 128) / 256};
  }
  POINT curveAt(POINT client) const { return panel->ClientToCurve(client, 0, 255, 0, 255); }
  void press(POINT p) { sendMouse(window, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON); }
  void moveTo(POINT p) { sendMouse(window, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON); }
  void release(POINT p) { sendMouse(window, WM_LBUTTONUP, p.x, p.y); }
  std::string shownGamma() const { return panel->gammaText; }
  static RECT clipRect() {
    RECT r;
    ::GetClipCursor(&r);
    return r;
  }
  // With no clip set, GetClipCursor reports the whole virtual screen, so a clip equal to this
  // rectangle means that the cursor is free.
  static RECT screenRect() {
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }
  static bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  // Whether the client column x shows the colour within rows top..bottom.
  bool columnShows(int x, int top, int bottom, COLORREF colour) const {
    for (int y = top; y <= bottom; ++y)
      if (screenPixel(window, x, y) == colour) return true;
    return false;
  }

  CGammaCurveDlg* panel = nullptr;
  HWND window = nullptr;
};

TEST_F(GammaCurveTest, TheGraphsEdgesMapToTheCurvesEndsAndClicksThereMoveTheEndPoints) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  currentSettings->curveMode = CURVE_MODE_SEGMENTS;
  ASSERT_NE(openGamma(), nullptr);
  EXPECT_EQ(panel->graph.left, 44);
  EXPECT_EQ(panel->graph.top, 72);
  EXPECT_EQ(panel->graph.right, 193);
  EXPECT_EQ(panel->graph.bottom, 210);
  EXPECT_EQ(panel->segmentButton.GetCheck(), 1);
  EXPECT_EQ(panel->smoothButton.GetCheck(), 0);
  struct Case {
    POINT client;
    // A -1 leaves that axis unchecked. Points outside the graph are held to its range: column 30,
    // left of 44, still gives x 0, and row 20, above 72, gives level 255.
    long x, y;
  } cases[] = {{{44, 141}, 0, -1}, {{193, 141}, 255, -1}, {{30, 141}, 0, -1}, {{230, 141}, 255, -1},
               {{100, 72}, -1, 255}, {{100, 210}, -1, 0}, {{100, 20}, -1, 255}};
  for (const Case& c : cases) {
    const POINT at = curveAt(c.client);
    if (c.x >= 0) {
      EXPECT_EQ(at.x, c.x) << c.client.x;
    }
    if (c.y >= 0) {
      EXPECT_EQ(at.y, c.y) << c.client.y;
    }
  }

  // A click on the left edge takes the first point to the click's level,
  // one on the right edge the last; the table and the preview follow.
  const POINT left = {44, 100}, right = {193, 180};
  // Starts from another value so that the change to 2, which an edit of the curve makes, can be
  // seen.
  theScannerDialog->presetIndex = 0;
  preview().calls.clear();
  press(left);
  release(left);
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
  ASSERT_FALSE(preview().calls.empty());
  EXPECT_EQ(preview().calls.back(), "Refresh");
  press(right);
  release(right);
  const long y0 = curveAt(left).y, y1 = curveAt(right).y;
  EXPECT_EQ(listOf(0), (Points{{0, y0}, {255, y1}}));
  const std::vector<int> table = tableOf(0);
  EXPECT_EQ(table[0], y0);
  EXPECT_EQ(table[255], y1);
  // The segment from (0, y0) to (255, y1) is straight, and the builder drops the fraction instead
  // of rounding, so the expected value is cut by the cast in the same way.
  EXPECT_EQ(table[128], static_cast<int>(y0 + (y1 - y0) * 128.0f / 255.0f));
  EXPECT_EQ(listOf(1), kIdentity);
  // The end point shows in black where it now is.
  EXPECT_EQ(screenPixel(window, 45, toClient(0, y0).y), RGB(0, 0, 0));
}

TEST_F(GammaCurveTest, AnInnerPointDraggedPastItsNeighbourLeavesTheCurveComesBackAndIsDeletedWhenReleasedOut) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  currentSettings->curveMode = CURVE_MODE_SEGMENTS;
  setList(2, {{0, 0}, {100, 100}, {160, 160}, {255, 255}});
  // setList went round the panel, so the table is rebuilt before the panel opens and reads it.
  RebuildCurveTables(currentSettings);
  ASSERT_NE(openGamma(), nullptr);
  click(window, 160);  // green
  ASSERT_EQ(panel->Channel(), 2);
  press(toClient(160, 160));
  EXPECT_TRUE(panel->draggingFlag);
  EXPECT_TRUE(::IsWindowEnabled(panel->undoButton.m_hWnd));

  // Left of its left neighbour: out of the curve, which runs straight
  // from 100 to 255.
  moveTo(toClient(90, 150));
  EXPECT_TRUE(panel->removalFlag);
  EXPECT_EQ(listOf(2), (Points{{0, 0}, {100, 100}, {255, 255}}));
  // The line from (100, 100) to (255, 255) has slope 1, so entry 200 must hold 200 while the
  // dragged point is out.
  EXPECT_EQ(tableOf(2)[200], 200);
  // Between its neighbours again: back in, where the pointer is.
  const POINT back = toClient(130, 190);
  moveTo(back);
  EXPECT_FALSE(panel->removalFlag);
  const POINT at = curveAt(back);
  EXPECT_EQ(listOf(2), (Points{{0, 0}, {100, 100}, {at.x, at.y}, {255, 255}}));
  EXPECT_EQ(tableOf(2)[at.x], at.y);
  // Out past the right neighbour and released there: deleted.
  moveTo(POINT{193, 150});
  // Column 193 maps to x 255, where the last point stands. That is not between the neighbours at
  // 100 and 255, so the point leaves the curve although the pointer is still at the graph's edge.
  EXPECT_TRUE(panel->removalFlag);
  release(POINT{193, 150});
  EXPECT_FALSE(panel->removalFlag);
  EXPECT_FALSE(panel->draggingFlag);
  EXPECT_EQ(listOf(2), (Points{{0, 0}, {100, 100}, {255, 255}}));
  EXPECT_EQ(listOf(0), kIdentity);

  // Dragged out of the graph: out as well, and deleted on release.
  setList(2, {{0, 0}, {100, 100}, {160, 160}, {255, 255}});
  // Green is already chosen; the click is repeated so that the panel starts from the list just
  // set.
  click(window, 160);
  press(toClient(100, 100));
  moveTo(POINT{20, 20});
  EXPECT_TRUE(panel->removalFlag);
  release(POINT{20, 20});
  EXPECT_EQ(listOf(2), (Points{{0, 0}, {160, 160}, {255, 255}}));

  // A click in the column of a point whose neighbour stands close by moves
  // that point only up to its neighbour: the points stay in order.
  setList(2, {{0, 0}, {100, 100}, {105, 105}, {255, 255}});
  click(window, 160);
  const POINT beyond = toClient(110, 30);
  // The pointer must be right of the neighbour at 105, or the limit would not be tested. The point
  // from 100 then stops at 104, one short of it, so no two points share an x.
  ASSERT_GE(curveAt(beyond).x, 106);
  press(beyond);
  release(beyond);
  const Points points = listOf(2);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[1].first, 104);
  EXPECT_EQ(points[2].first, 105);
}

TEST_F(GammaCurveTest, ATwoPointCurveKeepsBothPointsAndTheEndsMoveOnlyUpAndDown) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  // Five rows above the first point and one column beside it, close enough to take hold of that
  // point instead of adding a new one. From here on only its level may follow the pointer.
  press(POINT{45, 205});
  moveTo(toClient(200, 60));
  EXPECT_FALSE(panel->removalFlag);
  // Column 300 lies outside the graph. An inner point would be deleted when released there, but an
  // end point must survive the trip and go on following once the pointer is back.
  moveTo(POINT{300, 60});
  moveTo(toClient(250, 60));
  release(toClient(250, 60));
  const long y = curveAt(toClient(250, 60)).y;
  EXPECT_EQ(listOf(0), (Points{{0, y}, {255, 255}}));
  // The same for the other end: the pointer goes almost to the left edge, yet the last point keeps
  // x 255 and takes only the level.
  press(toClient(255, 255));
  moveTo(toClient(3, 200));
  release(toClient(3, 200));
  EXPECT_EQ(listOf(0), (Points{{0, y}, {255, curveAt(toClient(3, 200)).y}}));
}

TEST_F(GammaCurveTest, ASmoothCurveOfMoreThanTwelvePointsGoesThroughElevenOfThem) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  Points zigzag;
  for (long i = 0; i < 20; ++i) {
    const long x = i * 255 / 19;
    // Points lie about 13 apart and swing 30 above and below the diagonal, held to 0..255. Point 1
    // is {13, 43}; point 2 would be {26, -4} and becomes {26, 0}.
    zigzag.push_back({x, std::max(0L, std::min(255L, x + (i % 2 ? 30 : -30)))});
  }
  setList(1, zigzag);
  ASSERT_NE(openGamma(), nullptr);
  click(window, 159);  // red: the smooth table is built again
  const std::vector<int> table = tableOf(1);

  // The knots: the first, the last and every odd point.
  CHandleList knots, all;
  for (int i = 0; i < 20; ++i) {
    all.AddHandle(zigzag[i].first, zigzag[i].second);
    // For an odd i, (i + 1) * 10 is a multiple of 20 and the remainder is 0; for an even i it is
    // 10. So 1, 3, ... 19 pass, ten points, and point 0 makes eleven.
    if (i == 0 || i == 19 || (i + 1) * 10 % 20 < 10) knots.AddHandle(zigzag[i].first, zigzag[i].second);
  }
  EXPECT_EQ(knots.GetCount(), 11);
  // One scratch block takes both curves, the eleven knots as channel 0 and all twenty points as
  // channel 1, so the job's own tables stay untouched.
  HGLOBAL scratch = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, CURVE_BLOCK_SIZE);
  CJobList::BuildSplineTable(scratch, 0, &knots, 256);
  CJobList::BuildSplineTable(scratch, 1, &all, 256);
  const BYTE* p = static_cast<const BYTE*>(::GlobalLock(scratch));
  const std::vector<int> eleven(p, p + 256), twelve(p + 256, p + 512);
  ::GlobalUnlock(scratch);
  ::GlobalFree(scratch);
  EXPECT_EQ(table, eleven);
  // Shows that the points were really thinned out; without this, a zigzag giving the same table
  // both ways would prove nothing.
  EXPECT_NE(table, twelve);
  // Every point now lies on the curve: the knots where they were.
  const Points points = listOf(1);
  ASSERT_EQ(points.size(), 20u);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].second, table[points[i].first]) << i;
    // The even points after 0 are no knots, so their levels were replaced by the curve's and only
    // the check against the table applies to them.
    if (i % 2 || i == 0) {
      EXPECT_EQ(points[i].second, zigzag[i].second) << i;
    }
  }
  // Drawn in red.
  const POINT mid = toClient(128, table[128]);
  // Two rows either way allow for rounding between the curve's level and the row it is drawn in.
  EXPECT_TRUE(columnShows(mid.x, mid.y - 2, mid.y + 2, RGB(255, 0, 0)));
}

TEST_F(GammaCurveTest, UndoRestoresTheTableAndTheList) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  // Far above the diagonal and away from both ends, so the click adds a third point rather than
  // moving one, and its pixel is white again once the curve is undone.
  const POINT p = toClient(100, 200);
  press(p);
  release(p);
  const POINT at = curveAt(p);
  EXPECT_EQ(listOf(0), (Points{{0, 0}, {at.x, at.y}, {255, 255}}));
  EXPECT_EQ(tableOf(0)[at.x], at.y);
  EXPECT_EQ(screenPixel(window, p.x, p.y), RGB(0, 0, 0));
  ASSERT_TRUE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  preview().calls.clear();
  click(window, IDC_UNDO);
  EXPECT_EQ(listOf(0), kIdentity);
  EXPECT_EQ(tableOf(0), identityTable());
  EXPECT_FALSE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  ASSERT_FALSE(preview().calls.empty());
  EXPECT_EQ(preview().calls.back(), "Refresh");
  EXPECT_EQ(screenPixel(window, p.x, p.y), RGB(255, 255, 255));

  // A channel change gives up the undo step, and so does a new job while
  // the window shows (the step belongs to another job's curve).
  press(p);
  release(p);
  EXPECT_TRUE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  click(window, 161);
  EXPECT_FALSE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  // This click edits the newly chosen channel, which gives the panel a fresh undo step for AddJob
  // to discard.
  press(p);
  release(p);
  ASSERT_TRUE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  theScannerDialog->AddJob(currentSettings);
  EXPECT_FALSE(::IsWindowEnabled(panel->undoButton.m_hWnd));
}

TEST_F(GammaCurveTest, TheGammaMarkerSetsTheChannelsGammaAndLosingTheMouseFreesTheCursor) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  EXPECT_FALSE(visible(window, 203));
  preview().calls.clear();
  click(window, IDC_GAMMA_VALUE);
  EXPECT_EQ(currentSettings->curveMode, CURVE_MODE_GAMMA);
  EXPECT_EQ(panel->gammaButton.GetCheck(), 1);
  EXPECT_TRUE(visible(window, 203));
  EXPECT_TRUE(visible(window, 142));
  EXPECT_EQ(shownGamma(), "1.00");
  EXPECT_EQ(panel->marker.x, 118);
  EXPECT_EQ(panel->marker.y, 141);
  EXPECT_EQ(screenPixel(window, 118, 141), RGB(0, 0, 0));
  ASSERT_FALSE(preview().calls.empty());
  EXPECT_EQ(preview().calls.back(), "Refresh");

  // The cursor is held in a band along the middle row while dragging.
  press(POINT{118, 141});
  // The graph's middle row is (72 + 210) / 2 = 141; the band reaches three rows to each side and
  // just past the graph's left and right edges. GetClipCursor works in screen coordinates, so both
  // corners are mapped before the comparison.
  RECT band = {43, 138, 195, 144};
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&band), 2);
  EXPECT_TRUE(sameRect(clipRect(), band));
  moveTo(POINT{0, 141});
  // The marker stops at 48 however far left the pointer goes, and that end stands for the largest
  // gamma, 10. The right end is 190 with 0.01. The stops also keep the gamma above zero.
  EXPECT_EQ(panel->marker.x, 48);
  EXPECT_EQ(shownGamma(), "10.00");
  EXPECT_EQ(currentSettings->gamma[0], 10.0f);
  EXPECT_EQ(screenPixel(window, 48, 141), RGB(0, 0, 0));
  EXPECT_EQ(screenPixel(window, 118, 141), RGB(255, 255, 255));
  theScannerDialog->presetIndex = 0;
  release(POINT{0, 141});
  EXPECT_TRUE(sameRect(clipRect(), screenRect()));
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
  // The marker is at 48 now, so this press lands well away from it on the middle row and still
  // starts a drag.
  press(POINT{118, 141});
  moveTo(POINT{400, 141});
  EXPECT_EQ(panel->marker.x, 190);
  EXPECT_EQ(shownGamma(), "0.01");
  EXPECT_FLOAT_EQ(currentSettings->gamma[0], 0.01f);
  // Another window taking the mouse ends the drag and frees the cursor.
  EXPECT_FALSE(sameRect(clipRect(), screenRect()));
  ::SetCapture(dialog);
  // SetCapture sends WM_CAPTURECHANGED to the window that loses the mouse. No button-up follows in
  // that case, so the drag and the cursor clip have to end there.
  EXPECT_FALSE(panel->draggingFlag);
  EXPECT_TRUE(sameRect(clipRect(), screenRect()));
  ::ReleaseCapture();

  // Each channel shows its own gamma; the curves of the other modes hide
  // the gamma texts again.
  currentSettings->gamma[1] = 2.2f;
  click(window, 159);
  EXPECT_EQ(shownGamma(), "2.20");
  // The marker stands where the gamma curve reaches half height, at 0.5 to the power of gamma
  // across 143 columns starting at 47. For 2.2 that is 0.2176 * 143 = 31.1, and with 47.5 added
  // and the fraction cut, column 78.
  EXPECT_EQ(panel->marker.x, static_cast<int>(std::pow(0.5, 2.2f) * 143 + 0.5 + 47));
  EXPECT_EQ(screenPixel(window, panel->marker.x, 141), RGB(255, 0, 0));
  EXPECT_EQ(currentSettings->gamma[0], 0.01f);
  click(window, IDC_SMOOTH);
  EXPECT_EQ(currentSettings->curveMode, CURVE_MODE_SPLINE);
  EXPECT_FALSE(visible(window, 203));
  EXPECT_FALSE(visible(window, 142));
  EXPECT_NE(screenPixel(window, panel->marker.x, 141), RGB(255, 0, 0));
}

TEST_F(GammaCurveTest, ResetGivesIdentityCurvesAndGammasAndKeepsTheMode) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  currentSettings->curveMode = CURVE_MODE_SEGMENTS;
  setList(0, {{0, 40}, {128, 90}, {255, 200}});
  setList(3, {{0, 255}, {255, 0}});
  // Sets all five gammas, though only the four channels' values are reset; the fifth is checked
  // below to have kept 1.5.
  for (int c = 0; c < 5; ++c) currentSettings->gamma[c] = 1.5f;
  RebuildCurveTables(currentSettings);
  ASSERT_NE(openGamma(), nullptr);
  theScannerDialog->presetIndex = 3;
  click(window, IDC_RESET);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(listOf(c), kIdentity) << c;
    EXPECT_EQ(tableOf(c), identityTable()) << c;
    EXPECT_EQ(currentSettings->gamma[c], 1.0f) << c;
  }
  EXPECT_EQ(currentSettings->gamma[4], 1.5f);
  EXPECT_EQ(currentSettings->curveMode, CURVE_MODE_SEGMENTS);
  // Unlike a drag or a click in the graph, which sets the preset index to 2, a reset leaves it
  // alone.
  EXPECT_EQ(theScannerDialog->presetIndex, 3);
  EXPECT_EQ(preview().calls.back(), "Refresh");
}

TEST_F(GammaCurveTest, AGrayJobEditsTheMasterWithTheChannelButtonsDisabled) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  EXPECT_EQ(panel->channelState, CHANNEL_GRAY_MODE);
  EXPECT_EQ(panel->Channel(), 0);
  EXPECT_EQ(panel->currentChannelButton, &panel->masterButton);
  // Channel 0 is edited, but its button shows no check while the buttons are disabled; the check
  // returns with the colour job.
  EXPECT_EQ(panel->masterButton.GetCheck(), 0);
  for (int id = 158; id <= 161; ++id) EXPECT_FALSE(enabled(window, id)) << id;

  // Colour again, through the Basic panel's path: the buttons come back.
  currentSettings->imageType = IMAGE_TYPE_COLOUR;
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  // The settings were changed behind the panel's back, and it takes up the new image type only
  // through this call.
  theScannerDialog->RefreshToolWindows();
  EXPECT_EQ(panel->channelState, 0);
  for (int id = 158; id <= 161; ++id) EXPECT_TRUE(enabled(window, id)) << id;
  EXPECT_EQ(panel->masterButton.GetCheck(), 1);
}

TEST_F(GammaCurveTest, SaveAndLoadGoThroughCurveFilesInThePackageFolder) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  TempFolder folder;
  std::string chosen, initialFolder;
  bool dialogEnabled = true;
  SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    initialFolder = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : "";
    // Sampled while the file dialog would be open: the main dialog has to be disabled then, as
    // under any modal dialog, and enabled again once the handler has returned.
    dialogEnabled = ::IsWindowEnabled(dialog) != FALSE;
    if (chosen.empty()) return FALSE;
    lstrcpynA(ofn.lpstrFile, chosen.c_str(), static_cast<int>(ofn.nMaxFile));
    return TRUE;
  });
  chosen = folder.file("identity.crv");
  click(window, IDC_SAVE);
  EXPECT_EQ(initialFolder, workingFolder);
  EXPECT_FALSE(dialogEnabled);
  EXPECT_TRUE(::IsWindowEnabled(dialog));
  // Four 4-byte gammas, four 2-byte counts and two points of 8 bytes in each of four channels: 16
  // + 8 + 64 = 88.
  EXPECT_EQ(TempFolder::readFile(chosen).size(), 88u);

  // A file with curves and gammas: the lists, gammas and tables follow.
  setList(0, {{0, 30}, {120, 160}, {255, 230}});
  currentSettings->gamma[2] = 1.8f;
  chosen = folder.file("curves.crv");
  click(window, IDC_SAVE);
  // Puts other curves in place of the saved ones, so the later checks can pass only if the file
  // was really read. The click that follows creates an undo step, which the load must discard.
  ResetSettingsCurves(currentSettings);
  const POINT p = toClient(100, 200);
  press(p);
  release(p);
  ASSERT_TRUE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  preview().calls.clear();
  ::SetFileAttributesA(chosen.c_str(), FILE_ATTRIBUTE_READONLY);
  // The file is read-only during the load, so opening it must not ask for write access. The
  // attribute is cleared afterwards because Windows refuses to delete a read-only file.
  click(window, IDC_LOAD);
  ::SetFileAttributesA(chosen.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(listOf(0), (Points{{0, 30}, {120, 160}, {255, 230}}));
  EXPECT_EQ(currentSettings->gamma[2], 1.8f);
  EXPECT_EQ(tableOf(0)[120], 160);
  EXPECT_EQ(tableOf(0)[0], 30);
  EXPECT_FALSE(::IsWindowEnabled(panel->undoButton.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(::IsWindowEnabled(dialog));
  ASSERT_FALSE(preview().calls.empty());
  EXPECT_EQ(preview().calls.back(), "Refresh");

  // A rejected file changes nothing and says so.
  std::vector<unsigned char> bad = TempFolder::readFile(chosen);
  // Byte 16 follows the four gammas and is the low byte of the first channel's point count. It
  // changes from 3 to 1, and a curve needs both of its end points.
  bad[16] = 1;
  chosen = folder.file("bad.crv");
  TempFolder::writeFile(chosen, bad);
  const std::vector<int> before = tableOf(0);
  click(window, IDC_LOAD);
  EXPECT_EQ(listOf(0), (Points{{0, 30}, {120, 160}, {255, 230}}));
  EXPECT_EQ(currentSettings->gamma[2], 1.8f);
  EXPECT_EQ(tableOf(0), before);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(::IsWindowEnabled(dialog));
}

// Open and Save list the curve files: the type's pattern is "*.crv".
TEST_F(GammaCurveTest, TheOpenAndSaveDialogsListCurveFiles) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  for (int button : {IDC_LOAD, IDC_SAVE}) {
    SCOPED_TRACE(button);
    std::vector<std::string> filter;
    SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
      // The filter is a run of zero-terminated strings, label and pattern in turn, closed by an
      // empty one. Each step skips a string and its zero; the null test covers a dialog with no
      // filter.
      for (const char* p = ofn.lpstrFilter; p && *p; p += std::strlen(p) + 1) filter.push_back(p);
      return FALSE;
    });
    click(window, button);
    // Two strings make one pair: the label reads the same as the pattern.
    EXPECT_EQ(filter, (std::vector<std::string>{"*.crv", "*.crv"}));
  }
}

// A file that cannot be read as a curve file is reported by name, and the
// curves, gammas and tables stay as they were.
TEST_F(GammaCurveTest, AFileThatIsNotACurveFileIsReportedAndLeavesTheCurves) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  setList(0, {{0, 30}, {120, 160}, {255, 230}});
  currentSettings->gamma[2] = 1.8f;
  TempFolder folder;
  const std::string good = folder.file("good.crv");
  ASSERT_TRUE(WriteCurveFile(good.c_str(), *currentSettings));
  const std::vector<unsigned char> whole = TempFolder::readFile(good);
  std::string chosen;
  SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, chosen.c_str(), static_cast<int>(ofn.nMaxFile));
    return TRUE;
  });
  chosen = good;
  // The good file is loaded first for two reasons: it shows that the handler and the format work,
  // and it brings the tables in line with the list, so the values kept below are a true starting
  // point.
  click(window, IDC_LOAD);
  ASSERT_TRUE(boxes.empty());
  const std::vector<int> table = tableOf(0);
  const Points curve = listOf(0);

  std::vector<unsigned char> bitmap(whole.size(), 0);
  bitmap[0] = 'B', bitmap[1] = 'M';
  // Read as a curve file, these bytes give point counts of 40, 32, 0 and 32. That is 104 points or
  // 832 bytes, far more than the 72 bytes that follow the 24-byte head.
  bitmap[16] = 40, bitmap[18] = 0x20, bitmap[22] = 0x20;
  // The head takes 24 bytes, so 20 end inside the counts. Cutting 8 bytes from the end removes
  // exactly one point, leaving a valid head whose counts promise more than the file holds.
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } files[] = {
      {"empty", {}},
      {"shorter than its head", std::vector<unsigned char>(whole.begin(), whole.begin() + 20)},
      {"a picture", bitmap},
      {"points cut short", std::vector<unsigned char>(whole.begin(), whole.end() - 8)},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    boxes.clear();
    chosen = folder.file("bad.crv");
    TempFolder::writeFile(chosen, file.bytes);
    click(window, IDC_LOAD);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cannot be read as a curve file"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(chosen), std::string::npos) << boxes[0].text;
    EXPECT_EQ(listOf(0), curve);
    EXPECT_EQ(currentSettings->gamma[2], 1.8f);
    EXPECT_EQ(tableOf(0), table);
    EXPECT_TRUE(::IsWindowEnabled(dialog));
  }
}

// A loaded curve is built smooth for the smooth and the gamma value modes
// and in straight segments for the segmental mode, in every channel.
TEST_F(GammaCurveTest, ALoadedCurveIsBuiltByTheRecordsModeInEveryChannel) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  TempFolder folder;
  const std::string path = folder.file("bent.crv");
  const Points bent = {{0, 0}, {60, 150}, {190, 170}, {255, 255}};
  for (int c = 0; c < 4; ++c) setList(c, bent);
  ASSERT_TRUE(WriteCurveFile(path.c_str(), *currentSettings));
  SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, path.c_str(), static_cast<int>(ofn.nMaxFile));
    return TRUE;
  });
  // The tables the job list's builders make from those points.
  std::vector<int> smooth, segments;
  {
    // Channels 0 and 1 of the scratch block serve only as two places for the smooth and the
    // segmented table of the same points.
    HGLOBAL scratch = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * 256);
    CHandleList list;
    for (const auto& p : bent) list.AddHandle(p.first, p.second);
    CJobList::BuildSplineTable(scratch, 0, &list, 256);
    CJobList::BuildSegmentTable(scratch, 1, &list, 256);
    const BYTE* t = static_cast<const BYTE*>(::GlobalLock(scratch));
    smooth.assign(t, t + 256);
    segments.assign(t + 256, t + 512);
    ::GlobalUnlock(scratch);
    ::GlobalFree(scratch);
  }
  // If both builders gave the same table for these points, the cases below could not tell which of
  // them was used.
  ASSERT_NE(smooth, segments);
  const struct {
    int mode;
    const std::vector<int>* table;
  } cases[] = {{CURVE_MODE_SPLINE, &smooth}, {CURVE_MODE_SEGMENTS, &segments}, {CURVE_MODE_GAMMA, &smooth}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Clears what the previous case loaded, so a load that did nothing would be noticed.
    ResetSettingsCurves(currentSettings);
    currentSettings->curveMode = static_cast<int16_t>(c.mode);
    click(window, IDC_LOAD);
    for (int channel = 0; channel < 4; ++channel) {
      EXPECT_EQ(listOf(channel), bent) << channel;
      EXPECT_EQ(tableOf(channel), *c.table) << channel;
    }
  }
}

// A job of 12 bits keeps its curves as 4096 16-bit entries a channel, built
// from points on the 4096 scale. The window still shows and edits 256
// levels, but what it writes into the curve tables keeps their size, so the
// job's tone tables follow each edit as closely as an 8-bit job's do.
class DeepGammaCurveTest : public GammaCurveTest {
 protected:
  // The result has 256 entries whatever the job's depth, which lets an 8-bit and a 12-bit job be
  // compared entry by entry.
  static std::vector<int> toneTable() {
    BYTE table[256];
    BuildToneTable(currentSettings, table, theJobList->GetCurveTables(), ToneStepsAll, 1, 0, 256);
    return std::vector<int>(table, table + 256);
  }
  static std::vector<int> largeTableOf(int c) {
    HGLOBAL block = theJobList->GetCurveTables();
    // The offset counts 16-bit words, so channel 1 starts at byte 8192.
    const WORD* p = reinterpret_cast<const WORD*>(::GlobalLock(block)) + c * 4096;
    std::vector<int> out(p, p + 4096);
    ::GlobalUnlock(block);
    return out;
  }
  static void expectClose(const std::vector<int>& a, const std::vector<int>& b, int within, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    // A failed ASSERT leaves only this helper, not the test that called it, and stops at the first
    // entry that is too far off.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_LE(std::abs(a[i] - b[i]), within) << what << " at " << i;
  }
  // The master channel's 4096-entry curve against the 256 levels the
  // window draws.
  void expectBlockShowsTheDrawnCurve() const {
    const std::vector<int> large = largeTableOf(0);
    const BYTE* drawn = panel->CurrentCurveTable();
    ASSERT_NE(drawn, nullptr);
    for (int i = 0; i < 256; ++i) {
      // Spreads the 256 columns over 0..4095 with rounding: 100 goes to 1606. On a straight curve
      // that entry holds 1606, and 1606 * 255 / 4095 gives 100 again. One level of difference is
      // allowed for the two roundings.
      const int x = (i * 4095 + 127) / 255;
      ASSERT_LE(std::abs(large[x] * 255 / 4095 - drawn[i]), 1) << i;
    }
  }
  void jobOf(int bits, int mode) {
    // Depth and mode go in before the curves are reset, so that the new curves and the redraw are
    // made for them.
    currentSettings->bitsPerSample = static_cast<int16_t>(bits);
    currentSettings->curveMode = static_cast<int16_t>(mode);
    ResetSettingsCurves(currentSettings);
    panel->RedrawForMode();
  }
};

TEST_F(DeepGammaCurveTest, DraggingAPointWritesTheWholeFourThousandEntryCurve) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  for (int mode : {CURVE_MODE_SEGMENTS, CURVE_MODE_SPLINE}) {
    std::vector<int> tones[2];
    // The 12-bit job comes second on purpose: the checks after this loop look at the job it leaves
    // behind.
    for (int bits : {8, 12}) {
      jobOf(bits, mode);
      press(toClient(100, 170));
      moveTo(toClient(90, 190));
      release(toClient(90, 190));
      tones[bits == 12] = toneTable();
    }
    const Points shown = listOf(0);
    ASSERT_EQ(panel->CurrentList()->GetCount(), 3) << mode;
    const TWHandle* inner = panel->CurrentList()->GetHandle(1);
    // The job's own points lie on its scale, the ends at 0 and 4095.
    ASSERT_EQ(shown.size(), 3u) << mode;
    EXPECT_EQ(shown[0], (std::pair<long, long>(0, 0))) << mode;
    EXPECT_EQ(shown[2], (std::pair<long, long>(4095, 4095))) << mode;
    // The panel's own list stays on 256 levels, and the job's point must be that point scaled up,
    // not a second reading of the mouse.
    EXPECT_EQ(shown[1].first, ScaleCurveLevel(inner->x, 256, 4096)) << mode;
    EXPECT_EQ(shown[1].second, ScaleCurveLevel(inner->y, 256, 4096)) << mode;
    const std::vector<int> large = largeTableOf(0);
    EXPECT_EQ(large[shown[1].first], shown[1].second) << mode;
    EXPECT_EQ(large[4095], 4095) << mode;
    expectBlockShowsTheDrawnCurve();
    expectClose(tones[1], tones[0], 1, "tone table");
    // The other channels' curves stay whole.
    for (int c = 1; c < 4; ++c) {
      const std::vector<int> other = largeTableOf(c);
      // 4095 is 15 * 273, so steps of 15 take in both ends of the curve.
      for (int i = 0; i < 4096; i += 15) ASSERT_EQ(other[i], i) << c;
    }

    // Undo takes the job's curve back as well.
    press(toClient(180, 120));
    release(toClient(180, 120));
    click(window, IDC_UNDO);
    // Both must match the state before the second click: the points on the 4096 scale and all 4096
    // table entries, not just the 256 levels drawn.
    EXPECT_EQ(listOf(0), shown) << mode;
    EXPECT_EQ(largeTableOf(0), large) << mode;
  }
}

TEST_F(DeepGammaCurveTest, LoadAndResetGiveTheJobItsFourThousandEntryCurves) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openGamma(), nullptr);
  TempFolder folder;
  const std::string path = folder.file("curves.crv");
  const Points master = {{0, 30}, {120, 160}, {255, 230}};
  {
    // Gammas 1.0, counts 3, 2, 2, 2, then the points.
    std::vector<unsigned char> bytes;
    // Appends the bytes as they lie in memory, with no padding between fields, so the order of the
    // calls is the file's layout.
    auto put = [&bytes](const void* p, size_t n) {
      const unsigned char* b = static_cast<const unsigned char*>(p);
      bytes.insert(bytes.end(), b, b + n);
    };
    const float one = 1.0f;
    for (int c = 0; c < 4; ++c) put(&one, 4);
    const uint16_t counts[4] = {3, 2, 2, 2};
    put(counts, sizeof counts);
    for (const auto& p : master) {
      const int32_t xy[2] = {static_cast<int32_t>(p.first), static_cast<int32_t>(p.second)};
      put(xy, sizeof xy);
    }
    const int32_t line[4] = {0, 0, 255, 255};
    for (int c = 1; c < 4; ++c) put(line, sizeof line);
    TempFolder::writeFile(path, bytes);
  }
  SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, path.c_str(), static_cast<int>(ofn.nMaxFile));
    return TRUE;
  });
  std::vector<int> tones[2];
  for (int bits : {8, 12}) {
    // Starts each depth from fresh curves, so nothing of the 8-bit load can show up in the 12-bit
    // result.
    jobOf(bits, CURVE_MODE_SEGMENTS);
    click(window, IDC_LOAD);
    tones[bits == 12] = toneTable();
  }
  // File levels are scaled by 4095 / 255 and rounded: 30 gives 481.8 and so 482, 120 gives 1927,
  // 160 gives 2569, and 230 gives 3693.5 and so 3694.
  EXPECT_EQ(listOf(0), (Points{{0, 482}, {1927, 2569}, {4095, 3694}}));
  const std::vector<int> large = largeTableOf(0);
  EXPECT_EQ(large[0], 482);
  EXPECT_EQ(large[1927], 2569);
  EXPECT_EQ(large[4095], 3694);
  expectBlockShowsTheDrawnCurve();
  expectClose(tones[1], tones[0], 1, "tone table");

  // Saved again, the file holds the 256 levels it came with.
  const std::string again = folder.file("again.crv");
  SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, again.c_str(), static_cast<int>(ofn.nMaxFile));
    return TRUE;
  });
  click(window, IDC_SAVE);
  // The files must agree byte for byte, so no level may drift on the way up and down: 1927
  // corresponds to 119.996 and has to be saved as 120, not cut to 119.
  EXPECT_EQ(TempFolder::readFile(again), TempFolder::readFile(path));

  click(window, IDC_RESET);
  EXPECT_EQ(listOf(0), (Points{{0, 0}, {4095, 4095}}));
  // After a reset the two lists end differently, the job's at 4095 and the panel's at 255.
  EXPECT_EQ(panel->CurrentList()->GetCount(), 2);
  EXPECT_EQ(panel->CurrentList()->GetHandle(1)->x, 255);
  const std::vector<int> reset = largeTableOf(0);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(reset[i], i) << i;
  expectBlockShowsTheDrawnCurve();
}

}  // namespace
