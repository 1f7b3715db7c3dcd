/*
 * Drives two owner-drawn buttons on a host window and checks the help bubble they share. Mouse
 * moves and WM_TIMER messages are sent straight to a button, so its tip comes up without a real
 * wait, and BubBmpButton::SharedBubble() then gives the bubble, or null when there is none. The
 * tests of placement and of the choice of text use a BubbleWnd of their own instead. One test
 * points the global currentSettings at a local record, so TearDown clears it.
 */
#include "BubBmpButton.h"
#include "BubbleWnd.h"
#include "JobList.h"
#include "ScanUiTestSupport.h"

namespace {

class BubbleTest : public ScanUiTest {
 protected:
  void SetUp() override {
    ScanUiTest::SetUp();
    host = sharedHost(200, 200, 200, 100);
    // Buttons are 32 wide: frame covers host x 10 to 42 and zoom starts at 42, so a move from one
    // to the other crosses no gap.
    makeButton(frame, 101, 10, 21161, 201, 202);
    makeButton(zoom, 102, 42, 21160, 204, 205);
  }
  void TearDown() override {
    zoom.DestroyWindow();
    frame.DestroyWindow();
    currentSettings = nullptr;
    ScanUiTest::TearDown();
  }
  void makeButton(BubBmpButton& b, UINT id, int x, UINT tip, UINT up, UINT down) {
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{x, 10, x + 32, 41}, host, id));
    b.LoadBitmaps(up, down);
    b.SetTipId(tip);
  }
  // The mouse rests on a button long enough: its help timer runs out.
  void restOn(BubBmpButton& b) {
    cursorTo(b, 16, 15);
    sendMouse(b, WM_MOUSEMOVE, 16, 15);
    ::SendMessageA(b, WM_TIMER, BUBBLE_TIMER, 0);
  }

  HostWindow* host = nullptr;
  BubBmpButton frame;
  BubBmpButton zoom;
};

TEST_F(BubbleTest, ButtonsAnswerTheBubbleQuery) {
  // The answer 8192 tells a button with a tip from an ordinary window, which answers 0.
  EXPECT_EQ(::SendMessageA(frame, WM_BUBBLEQUERY, 0, 0), 8192);
  EXPECT_EQ(::SendMessageA(*host, WM_BUBBLEQUERY, 0, 0), 0);
}

TEST_F(BubbleTest, TheHelpTimerShowsTheTipBelowTheCursor) {
  restOn(frame);
  BubbleWnd* bubble = BubBmpButton::SharedBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->GetTipId(), 21161u);
  EXPECT_STREQ(bubble->text, "Frame");
  EXPECT_TRUE(::IsWindowVisible(*bubble));
  // While its tip is up the button holds the capture, so it also gets the moves that leave it; the
  // next two tests build on this.
  EXPECT_EQ(::GetCapture(), frame.m_hWnd);
}

TEST_F(BubbleTest, MovingStraightOntoAnotherButtonChangesTheTextAtOnce) {
  restOn(frame);
  ASSERT_NE(BubBmpButton::SharedBubble(), nullptr);
  // The first button still has the mouse: it sees the move onto the second.
  cursorTo(zoom, 16, 15);
  // x 48 in frame is host x 58, which is x 16 in zoom.
  sendMouse(frame, WM_MOUSEMOVE, 32 + 16, 15);
  ASSERT_NE(BubBmpButton::SharedBubble(), nullptr);
  sendMouse(zoom, WM_MOUSEMOVE, 16, 15);
  ASSERT_NE(BubBmpButton::SharedBubble(), nullptr);
  EXPECT_EQ(BubBmpButton::SharedBubble()->GetTipId(), 21160u);
  EXPECT_STREQ(BubBmpButton::SharedBubble()->text, "Zoom In");
}

TEST_F(BubbleTest, LeavingForAnythingElseEndsTheBubble) {
  restOn(frame);
  cursorTo(*host, 150, 80);
  // Frame's corner is at 10, 10, so 140, 70 here is the host point 150, 80, clear of both buttons.
  sendMouse(frame, WM_MOUSEMOVE, 140, 70);
  EXPECT_EQ(BubBmpButton::SharedBubble(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(BubbleTest, APressEndsTheBubbleAndNoTimerShowsOneWhileHeld) {
  restOn(frame);
  sendMouse(frame, WM_LBUTTONDOWN, 16, 15, MK_LBUTTON);
  EXPECT_EQ(BubBmpButton::SharedBubble(), nullptr);
  EXPECT_TRUE(frame.pressed);
  ::SendMessageA(frame, WM_TIMER, BUBBLE_TIMER, 0);
  EXPECT_EQ(BubBmpButton::SharedBubble(), nullptr);
  sendMouse(frame, WM_LBUTTONUP, 16, 15);
  EXPECT_FALSE(frame.pressed);
}

TEST_F(BubbleTest, BubblesStayOnTheScreen) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  BubbleWnd bubble(nullptr);
  struct Case {
    int x, y;
    const char* where;
  } cases[] = {{w - 3, 100, "right"}, {300, h - 3, "bottom"}, {w + 50, h + 50, "corner"},
               {-40, -40, "top left"}, {0, 300, "left"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    bubble.ShowTip(21123, c.x, c.y);
    RECT r;
    bubble.GetWindowRect(&r);
    // A window rectangle's right and bottom lie one past its last pixel, so a value equal to the
    // screen size still fits.
    EXPECT_LE(r.right, w);
    EXPECT_LE(r.bottom, h);
    EXPECT_GE(r.left, 2);
    EXPECT_GE(r.top, 2);
  }
  // The loop only sets bounds; a point beyond the top left corner must give exactly 2, 2.
  bubble.ShowTip(21123, -40, -40);
  RECT r;
  bubble.GetWindowRect(&r);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
}

TEST_F(BubbleTest, TheMaterialTipFollowsTheMaterialAndMissingTextsShowNothing) {
  ScanSettings settings = {};
  currentSettings = &settings;
  BubbleWnd bubble(nullptr);
  bubble.ShowTip(21164, 300, 300);
  EXPECT_STREQ(bubble.text, "Select Scan Material");
  settings.material = 4;
  bubble.ShowTip(21164, 300, 300);
  // The same request, 21164, ends as tip 21165 once the material is 4, so GetTipId tells the tip
  // in use and not the one asked for.
  EXPECT_EQ(bubble.GetTipId(), 21165u);
  EXPECT_STRNE(bubble.text, "Select Scan Material");
  bubble.ShowTip(29999, 300, 300);  // no such string: the bubble keeps its text
  EXPECT_EQ(bubble.GetTipId(), 21165u);
}

TEST_F(BubbleTest, AButtonCursorBelongsToThatButtonOnly) {
  // A class cursor is shared by all windows of the class, so setting it for frame would change
  // zoom too.
  const LONG_PTR classCursor = ::GetClassLongPtrA(frame, GCLP_HCURSOR);
  frame.SetButtonCursor(331);
  EXPECT_EQ(::GetClassLongPtrA(frame, GCLP_HCURSOR), classCursor);
  EXPECT_EQ(::GetClassLongPtrA(zoom, GCLP_HCURSOR), classCursor);
  cursorTo(frame, 16, 15);
  EXPECT_TRUE(::SendMessageA(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame.m_hWnd),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(::GetCursor(), frame.cursor);
  // Without this the comparison above would also hold if both cursors were null.
  EXPECT_NE(frame.cursor, nullptr);
}

}  // namespace
