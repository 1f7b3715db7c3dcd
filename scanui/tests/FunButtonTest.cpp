/*
 * Puts a CFunButton into a shared host window, sends it mouse input and checks two results: the
 * area code that arrives in the host's funCodes, and the bitmap the button shows. Most input is
 * sent straight to the window, so neither the cursor nor the message queue matters; the last test
 * uses real system input instead. The bitmap is checked as the button's own state and as pixels on
 * the screen.
 */
#include "FunButton.h"

#include "BubbleWnd.h"
#include "ScanUiTestSupport.h"
#include "ScreenShot.h"

namespace {

class FunButtonTest : public ScanUiTest {
 protected:
  void SetUp() override {
    ScanUiTest::SetUp();
    host = sharedHost(100, 100, 200, 120);
    // The corners give a window of 171 - 10 = 161 by 84 - 10 = 74 pixels, the size the first test
    // expects. 233 is the picture shown when no area is lit or pressed.
    button = std::make_unique<CFunButton>(RECT{10, 10, 171, 84}, host, 233);
    button->SetScanBitmaps(234, 432);
    button->SetPreviewBitmaps(231, 433);
    button->SetCloseBitmaps(237, 434);
  }
  void TearDown() override {
    button.reset();
    ScanUiTest::TearDown();
  }

  void click(int x, int y) {
    sendMouse(*button, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    sendMouse(*button, WM_LBUTTONUP, x, y);
  }
  bool shows(UINT id) {
    // A changed picture may still wait for its WM_PAINT; UpdateWindow forces it, so the pixels
    // read below are current.
    button->UpdateWindow();
    HDC dc = ::GetDC(*button);
    const bool same = showsBitmap(dc, id, 0, 0);
    ::ReleaseDC(*button, dc);
    return same;
  }

  HostWindow* host = nullptr;
  std::unique_ptr<CFunButton> button;
};

TEST_F(FunButtonTest, IsAChildWindowOfItsOwnClassAndId) {
  expectChild(*button, 1000, "3FunButton Wnd", 161, 74);
  EXPECT_NE(::GetClassLongPtrA(*button, GCLP_HCURSOR), 0);
}

TEST_F(FunButtonTest, ButtonUpTellsTheParentWhichAreaWasClicked) {
  struct Case {
    int x, y;
    // Code 0 is sent too: the click at (5, 5) hits no area, yet the host must get exactly one
    // message.
    WPARAM code;
    UINT shownAfter;
  } cases[] = {{80, 30, 1, 233}, {40, 60, 2, 233}, {130, 60, 4, 237}, {5, 5, 0, 233}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    host->funCodes.clear();
    click(c.x, c.y);
    ASSERT_EQ(host->funCodes.size(), 1u);
    EXPECT_EQ(host->funCodes[0], c.code);
    EXPECT_EQ(button->CurrentBitmap(), c.shownAfter);
    EXPECT_TRUE(shows(c.shownAfter));
    // Close leaves its pressed picture; a move off the areas shows the normal one.
    sendMouse(*button, WM_MOUSEMOVE, 5, 5);
  }
}

TEST_F(FunButtonTest, ReleaseOutsideTheAreasRestoresThePictureSavedAtThePress) {
  sendMouse(*button, WM_LBUTTONDOWN, 130, 60, MK_LBUTTON);
  EXPECT_EQ(button->CurrentBitmap(), 237u);
  sendMouse(*button, WM_LBUTTONUP, 5, 5);
  ASSERT_EQ(host->funCodes.size(), 1u);
  EXPECT_EQ(host->funCodes[0], 0u);
  EXPECT_EQ(button->CurrentBitmap(), 233u);
}

TEST_F(FunButtonTest, HoverLightsTheAreaAndTheTimerShowsItsNameBelowTheCursor) {
  const POINT at = cursorTo(*button, 80, 30);
  sendMouse(*button, WM_MOUSEMOVE, 80, 30);
  EXPECT_EQ(button->CurrentBitmap(), 432u);
  EXPECT_TRUE(shows(432));
  // The bubble object exists right after the move; its text is checked only after the timer
  // message, sent directly to save the wait.
  ASSERT_NE(CFunButton::HelpBubble(), nullptr);
  ::SendMessageA(*button, WM_TIMER, FUNBUTTON_TIMER, 0);
  BubbleWnd* bubble = CFunButton::HelpBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_STREQ(bubble->text, "Scan");
  RECT r;
  bubble->GetWindowRect(&r);
  EXPECT_EQ(r.top, at.y + 10 + 6);
  EXPECT_NEAR((r.left + r.right) / 2, at.x, 3);

  // Moving into another area lights that one; leaving all areas ends the help.
  sendMouse(*button, WM_MOUSEMOVE, 130, 60);
  EXPECT_EQ(button->CurrentBitmap(), 434u);
  sendMouse(*button, WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(button->CurrentBitmap(), 233u);
  EXPECT_EQ(CFunButton::HelpBubble(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
}

// Quick clicks with the real mouse, as fast as a double click: each one
// reaches the parent.
TEST_F(FunButtonTest, EveryQuickClickReachesTheParent) {
  ::SetWindowPos(*host, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const struct {
    POINT at;
    WPARAM code;
  } areas[] = {{{40, 60}, 2}, {{80, 30}, 1}, {{130, 60}, 4}};
  for (const auto& a : areas) {
    SCOPED_TRACE(a.code);
    POINT screen = a.at;
    ::ClientToScreen(*button, &screen);
    // Real input goes to whatever window lies under the cursor, so a covering window would make
    // the counts below meaningless.
    ASSERT_EQ(::WindowFromPoint(screen), button->m_hWnd);
    ::SetCursorPos(screen.x, screen.y);
    // The condition never holds, so the pump runs for its full time.
    pumpUntil([] { return false; }, 30);
    host->funCodes.clear();
    for (int i = 0; i < 3; ++i) {
      INPUT input[2] = {};
      input[0].type = input[1].type = INPUT_MOUSE;
      input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
      ::SendInput(2, input, sizeof(INPUT));
      pumpUntil([] { return false; }, 30);
    }
    EXPECT_EQ(host->funCodes, std::vector<WPARAM>(3, a.code));
  }
}

}  // namespace
