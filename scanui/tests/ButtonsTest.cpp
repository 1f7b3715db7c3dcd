/*
 * Checks the special bitmap buttons: polygon-shaped, checked, spin, marker and paper-length
 * handle. Each test creates its button on the host window, sends it mouse messages directly and
 * then looks at the focus, the capture, the pixels drawn or what the host and a RecordingLinks
 * object noted down. Button coordinates are relative to the button, host coordinates to the host,
 * and the drag tests depend on the sum of the two. The paper-length test changes global driver
 * values and puts them back at its end.
 */
#include "CheckBitmapButton.h"
#include "DriverSession.h"
#include "PLenButton.h"
#include "RegionButton.h"
#include "ScanUiTestSupport.h"
#include "ScannerDialogHooks.h"
#include "UIMoveButton.h"
#include "UISpinButton.h"

namespace {

class ButtonsTest : public ScanUiTest {
 protected:
  void SetUp() override {
    ScanUiTest::SetUp();
    host = sharedHost(100, 100, 320, 340);
  }
  void TearDown() override {
    ScanUiTest::TearDown();
  }
  template <class Button>
  void make(Button& b, UINT id, RECT r, UINT up, UINT down, UINT focus = 0, UINT off = 0) {
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, host, id));
    ASSERT_TRUE(b.LoadBitmaps(up, down, focus, off));
  }
  // Compares what is really on the button's client area with the bitmap. The result is kept in a
  // variable so that the DC can be released before returning.
  static bool buttonShows(CWnd& b, UINT id) {
    HDC dc = ::GetDC(b);
    const bool same = showsBitmap(dc, id, 0, 0);
    ::ReleaseDC(b, dc);
    return same;
  }
  // This is the state the system's button control keeps; the class's own pressed flag is separate,
  // so the tests look at both.
  static bool pushed(CButton& b) { return (b.GetState() & BST_PUSHED) != 0; }

  HostWindow* host = nullptr;
};

TEST_F(ButtonsTest, RegionButtonIgnoresPressesOutsideItsPolygon) {
  CRegionButton basic;
  make(basic, 120, RECT{10, 10, 96, 73}, 240, 241, 431);
  // At height 30 the polygon runs from about x 18 to x 75, so 40, 30 is inside. The point 3, 3
  // lies above its top edge at y 10, though still on the button.
  const POINT polygon[] = {{28, 10}, {7, 54}, {75, 56}, {76, 10}};
  basic.SetRegion(polygon, 4);
  // The focus starts on the host, so the refused press can be seen to leave it alone.
  host->SetFocus();
  sendMouse(basic, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
  EXPECT_FALSE(pushed(basic));
  EXPECT_NE(::GetFocus(), basic.m_hWnd);
  EXPECT_FALSE(basic.pressed);
  sendMouse(basic, WM_LBUTTONUP, 3, 3);

  sendMouse(basic, WM_LBUTTONDOWN, 40, 30, MK_LBUTTON);
  EXPECT_TRUE(pushed(basic));
  EXPECT_EQ(::GetFocus(), basic.m_hWnd);
  sendMouse(basic, WM_LBUTTONUP, 40, 30);
}

TEST_F(ButtonsTest, RegionButtonTakesTheFocusOnlyOverItsPolygon) {
  CRegionButton job;
  make(job, 124, RECT{10, 10, 103, 71}, 252, 253, 438);
  const POINT polygon[] = {{9, 8}, {85, 8}, {84, 54}, {13, 55}};
  job.SetRegion(polygon, 4);
  sendMouse(job, WM_MOUSEMOVE, 40, 30);
  EXPECT_EQ(::GetFocus(), job.m_hWnd);
  // 2, 2 is on the button but above the polygon's top edge at y 8, so the focus must go back to
  // the host.
  sendMouse(job, WM_MOUSEMOVE, 2, 2);
  EXPECT_EQ(::GetFocus(), host->m_hWnd);
  EXPECT_EQ(job.DrawPressed(1), 1);
  EXPECT_TRUE(buttonShows(job, 253));
  EXPECT_EQ(job.DrawPressed(0), 0);
  EXPECT_TRUE(buttonShows(job, 252));
}

TEST_F(ButtonsTest, CheckedButtonShowsItsDownPictureWithoutTheFocus) {
  CCheckBitmapButton frame, zoom;
  // The focus picture is the up picture again, 201, so seeing 202 can't be put down to the focus.
  make(frame, 111, RECT{10, 10, 42, 41}, 201, 202, 201);
  make(zoom, 112, RECT{50, 10, 82, 41}, 204, 205, 204);
  zoom.SetFocus();
  EXPECT_EQ(frame.SetCheck(1), 1);
  EXPECT_TRUE(buttonShows(frame, 202));
  // Any later drawing keeps the checked look.
  frame.Invalidate();
  // Forces the paint now; Invalidate alone would leave it waiting for the message loop.
  frame.UpdateWindow();
  EXPECT_TRUE(buttonShows(frame, 202));
  frame.SetCheck(0);
  EXPECT_TRUE(buttonShows(frame, 201));
}

TEST_F(ButtonsTest, SpinPressStepsOnceAndRunsTheOwnersRepeatTimerUntilRelease) {
  RecordingLinks links;
  scanWindowLinks.preview = &links;
  UISpinButton plus;
  make(plus, 162, RECT{10, 10, 40, 41}, 272, 273);
  for (int kind : {OWNER_BASIC, OWNER_BRIGHT_CONTRAST}) {
    SCOPED_TRACE(kind);
    plus.SetOwnerKind(kind);
    // Both counters run on over the loop, so each owner kind starts again from 0.
    host->steps = 0;
    links.previewRefreshes = 0;
    sendMouse(plus, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    EXPECT_EQ(host->steps, 1);
    EXPECT_TRUE(plus.spinPressed);
    sendMouse(plus, WM_LBUTTONUP, 10, 10);
    // The release stopped the owner's timer: there is none left to stop.
    EXPECT_FALSE(::KillTimer(*host, SPIN_REPEAT_TIMER));
    EXPECT_EQ(links.previewRefreshes, kind == OWNER_BRIGHT_CONTRAST ? 1 : 0);
  }
  // KillTimer succeeds only if the timer exists, so this proves that a held button has one, and
  // gives the failure expected after a release its meaning.
  sendMouse(plus, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  EXPECT_TRUE(::KillTimer(*host, SPIN_REPEAT_TIMER));
  sendMouse(plus, WM_LBUTTONUP, 10, 10);
}

TEST_F(ButtonsTest, MarkerReportsItsDragInTheOwnersCoordinates) {
  RecordingLinks links;
  scanWindowLinks.preview = &links;
  UIMoveButton marker;
  make(marker, 185, RECT{26, 197, 35, 208}, 327, 327, 327, 487);
  sendMouse(marker, WM_LBUTTONDOWN, 4, 5, MK_LBUTTON);
  EXPECT_EQ(::GetCapture(), marker.m_hWnd);
  sendMouse(marker, WM_MOUSEMOVE, 20, 5, MK_LBUTTON);
  ASSERT_EQ(host->markerMoves.size(), 1u);
  // The marker's corner at 26, 197 plus the pointer's 20, 5 gives 46, 202. The point where the
  // marker was grabbed, 4, 5, is not taken off.
  EXPECT_EQ(host->markerMoves[0].x, 46);
  EXPECT_EQ(host->markerMoves[0].y, 202);
  sendMouse(marker, WM_LBUTTONUP, 20, 5);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(links.previewRefreshes, 1);
}

TEST_F(ButtonsTest, PaperLengthHandleFollowsTheDragWithinItsLimits) {
  const uint16_t savedMax = capabilityRecord.maxLength;
  const WORD savedLength = prescanPaperLength;
  capabilityRecord.maxLength = 11500;
  prescanPaperLength = 5000;
  host->imageBottom = 300;
  const int m = ::GetSystemMetrics(SM_CXHSCROLL);
  PLenButton handle;
  // The handle's top is at host y 295, so client y -315 means host y -20 and client y 5 means host
  // y 300. The second sum relies on the refused first move leaving the handle in place.
  make(handle, 461, RECT{0, 295, m - 1, 300}, 332, 333);
  sendMouse(handle, WM_LBUTTONDOWN, 3, 2, MK_LBUTTON);
  EXPECT_EQ(::GetCapture(), handle.m_hWnd);
  // Above the preview's top: below 1001, nothing changes.
  sendMouse(handle, WM_MOUSEMOVE, 3, -295 - 20, MK_LBUTTON);
  EXPECT_EQ(prescanPaperLength, 5000);
  EXPECT_EQ(host->paperLengthShown, 0);
  // At the image's bottom edge: the longest length.
  sendMouse(handle, WM_MOUSEMOVE, 3, 300 - 295, MK_LBUTTON);
  // The longest length is one below the maximum: 11500 - 1 = 11499.
  EXPECT_EQ(prescanPaperLength, 11499);
  EXPECT_EQ(host->paperLengthShown, 1);
  sendMouse(handle, WM_LBUTTONUP, 3, 5);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(handle.dragging);
  capabilityRecord.maxLength = savedMax;
  prescanPaperLength = savedLength;
}

}  // namespace
