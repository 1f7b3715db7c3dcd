// Help bubbles of the real scanner windows near the screen's right edge:
// the mouse rests on the rightmost button of a tool window placed against
// that edge, and the bubble that comes stands whole in the work area.
#include <gtest/gtest.h>

#include "BubBmpButton.h"
#include "BubbleWnd.h"
#include "PreviewSessionFixture.h"
#include "ScanMessages.h"
#include "ScannerSession.h"

namespace {

// The real mouse moves to a point of the screen.
void moveMouseTo(int x, int y) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = (x * 65536 + 65535) / ::GetSystemMetrics(SM_CXSCREEN);
  input.mi.dy = (y * 65536 + 65535) / ::GetSystemMetrics(SM_CYSCREEN);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
  pumpUntil([] { return false; }, 30);
}

class TipPlacementTest : public PreviewSessionTest {
 protected:
  void SetUp() override {
    PreviewSessionTest::SetUp();
    dialog = openAndShow();
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &savedWork, 0);
    savedScreen = screenMetrics;
  }
  void TearDown() override {
    ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &savedWork, 0);
    screenMetrics = savedScreen;
    PreviewSessionTest::TearDown();
  }

  HWND dialog = nullptr;
  RECT savedWork = {};
  ScreenMetrics savedScreen = {};
};

TEST_F(TipPlacementTest, ABubbleAtTheRightEdgeStandsWholeInTheWorkArea) {
  ASSERT_NE(dialog, nullptr);
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  // The gamma window stands against the screen's right edge.
  ::SendMessageA(dialog, WM_COMMAND, 122, 0);
  ToolWindow* gamma = theScannerDialog->ToolWindowFor(122);
  ASSERT_NE(gamma, nullptr);
  HWND window = gamma->m_hWnd;
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND rightmost = nullptr;
  RECT at = {};
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(c, &r);
    if (::IsWindowVisible(c) && ::SendMessageA(c, WM_BUBBLEQUERY, 0, 0) == 8192 && r.right > at.right) {
      rightmost = c;
      at = r;
    }
  }
  ASSERT_NE(rightmost, nullptr);
  // Right against the edge: the button ends where the screen does.
  RECT frame;
  ::GetWindowRect(window, &frame);
  const int by = w - at.right;
  ::SetWindowPos(window, nullptr, frame.left + by, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::OffsetRect(&at, by, 0);
  const struct {
    const char* what;
    int workRight;      // 0: the whole screen
    int recordedWidth;  // the screen's width when the session began, 0: as now
  } cases[] = {
      {"a bar along the right edge", w - 100, 0},
      {"a display narrower now than when the session began", 0, w + 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RECT work = {0, 0, c.workRight ? c.workRight : w, h};
    ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0);
    if (c.recordedWidth) screenMetrics.horizontalResolution = c.recordedWidth;
    // The mouse comes onto the button's right end and rests there.
    moveMouseTo(at.right - 20, at.top + 5);
    moveMouseTo(at.right - 2, at.top + 5);
    ASSERT_TRUE(pumpUntil([] { return BubBmpButton::SharedBubble() != nullptr; }, 3000));
    BubbleWnd* bubble = BubBmpButton::SharedBubble();
    RECT r;
    bubble->GetWindowRect(&r);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    EXPECT_GE(r.left, work.left + 2);
    EXPECT_GE(r.top, work.top + 2);
    // The text fits inside the border.
    RECT client;
    bubble->GetClientRect(&client);
    HDC dc = ::GetDC(*bubble);
    HGDIOBJ old = ::SelectObject(dc, sessionFonts[0]);
    SIZE text = {};
    ::GetTextExtentPoint32A(dc, bubble->text, bubble->text.GetLength(), &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(*bubble, dc);
    EXPECT_LE(1 + text.cx, client.right);
    const RECT shot = {w - 320, at.top - 20, w, at.top + 60};
    EXPECT_TRUE(saveScreenArea(shot, screenshotPath(c.recordedWidth ? "scanui-tip-right-edge.bmp"
                                                                     : "scanui-tip-right-edge-bar.bmp")));
    // Away again: the bubble goes.
    moveMouseTo(at.left - 300, at.top + 150);
    ASSERT_TRUE(pumpUntil([] { return BubBmpButton::SharedBubble() == nullptr; }, 3000));
    screenMetrics = savedScreen;
  }
}

}  // namespace
