/*
 * Tests a counter of four rolling digits with a maximum of 4800. A left click raises the digit
 * under the pointer, a right click lowers it and a middle click sets 300. Clicks start a timer
 * that rolls the digits; the tests play it by sending WM_TIMER until timerId is 0 again. Once
 * settled, the value goes to currentSettings->resolution and to the windows in scanWindowLinks, so
 * the tests compare the pictures, the value and the stored setting.
 */
#include "Counter.h"

#include "JobList.h"
#include "ScanUiTestSupport.h"

namespace {

class CounterTest : public ScanUiTest {
 protected:
  void SetUp() override {
    ScanUiTest::SetUp();
    host = sharedHost(100, 100, 200, 80);
    // 92 by 29 makes four cells of 23 by 29; cellX depends on that width.
    place.CreateEx(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 92, 29, *host,
                   reinterpret_cast<HMENU>(300));
    counter = std::make_unique<CCounter>(AfxGetResourceHandle(), 339, 435, &place, 4, 4800);
    settings.resolution = 300;
    currentSettings = &settings;
  }
  void TearDown() override {
    // The counter was given a pointer to place, so it goes first, while that window still exists.
    counter.reset();
    place.DestroyWindow();
    currentSettings = nullptr;
    ScanUiTest::TearDown();
  }

  // The middle of a cell: cell 2 gives 2 * 23 + 11 = 57.
  int cellX(int cell) const { return cell * 23 + 11; }
  void click(UINT down, UINT up, int cell) {
    sendMouse(*counter, down, cellX(cell), 14);
    sendMouse(*counter, up, cellX(cell), 14);
  }
  // Timer ticks until the change has settled.
  void settle() {
    // The limit of 400 ticks keeps a roll that never settles from hanging the test; the assertion
    // below then reports it.
    for (int i = 0; i < 400 && counter->timerId; ++i) ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
    ASSERT_EQ(counter->timerId, 0u);
  }
  std::string pictures() const {
    std::string s;
    for (int c = 0; c < counter->CellCount(); ++c) {
      const int p = counter->CellPicture(c);
      // Picture 11 is the percent sign. The others are read modulo 10, so picture 10 counts as the
      // digit 0.
      s += p == 11 ? '%' : static_cast<char>('0' + p % 10);
    }
    return s;
  }

  HostWindow* host = nullptr;
  CWnd place;
  std::unique_ptr<CCounter> counter;
  ScanSettings settings = {};
};

TEST_F(CounterTest, CoversItsPlaceWithFourCells) {
  expectChild(*counter, 1003, "Counter Wnd", 92, 29);
  EXPECT_EQ(counter->cellRects.back().right, 92);
  EXPECT_EQ(counter->cellRects[1].left, 23);
}

TEST_F(CounterTest, ClicksRollDigitsWithCarriesAndStayWithinOneToTheMaximum) {
  // Cells count from the left: thousands, hundreds, tens, ones. Raising the ones of 999 carries
  // through to 1000, and lowering those of 1000 borrows down to 0999. 4800 + 1000 and 100 - 100
  // fall outside the range, so those clicks change nothing.
  struct Case {
    int start;
    bool left;
    int cell;
    const char* shown;
  } cases[] = {{4800, true, 0, "4800"}, {300, false, 1, "0200"}, {1000, false, 3, "0999"},
               {100, false, 1, "0100"}, {999, true, 3, "1000"}, {50, true, 1, "0150"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    counter->SetValue(c.start);
    // SetValue doesn't store the value, so the start is stored here; a refused click would
    // otherwise be compared with the result of the case before.
    settings.resolution = static_cast<uint16_t>(c.start);
    if (c.left)
      click(WM_LBUTTONDOWN, WM_LBUTTONUP, c.cell);
    else
      click(WM_RBUTTONDOWN, WM_RBUTTONUP, c.cell);
    settle();
    EXPECT_EQ(pictures(), c.shown);
    EXPECT_EQ(counter->CurrentValue(), std::atoi(c.shown));
    EXPECT_EQ(settings.resolution, std::atoi(c.shown));
  }
}

TEST_F(CounterTest, ARefusedChangeStartsNoTimer) {
  counter->SetValue(4800);
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, 0);
  EXPECT_EQ(counter->timerId, 0u);
  counter->SetValue(100);
  click(WM_RBUTTONDOWN, WM_RBUTTONUP, 1);
  EXPECT_EQ(counter->timerId, 0u);
}

TEST_F(CounterTest, QuickClicksCannotPassTheMaximum) {
  counter->SetValue(4700);
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, 1);
  ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);  // still rolling
  // The limit must count the roll under way: 4700 is already on its way to 4800, and another
  // hundred would make 4900.
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, 1);
  settle();
  EXPECT_EQ(pictures(), "4800");
  EXPECT_EQ(settings.resolution, 4800);
}

TEST_F(CounterTest, ADigitRollsInQuarterCellsThenSnaps) {
  counter->SetValue(300);
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, 3);
  const CCounterComponent* ones = static_cast<CCounterComponent*>(counter->components[3]);
  const int h = ones->cellHeight;
  ASSERT_EQ(h, 29);
  // A quarter of 29 is 7 in whole numbers, so four ticks reach 7, 14, 21 and 28. The fifth snaps
  // to 29, or the digit would stay one pixel off.
  for (int tick = 1; tick <= 4; ++tick) {
    ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
    EXPECT_EQ(ones->sourceY, tick * (h / 4));
  }
  ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
  EXPECT_EQ(ones->sourceY, h);
  EXPECT_EQ(ones->digit, 1);
}

TEST_F(CounterTest, HeldButtonRepeatsUntilReleased) {
  counter->SetValue(300);
  sendMouse(*counter, WM_LBUTTONDOWN, cellX(1), 14);
  for (int i = 0; i < 12; ++i) ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
  EXPECT_NE(counter->timerId, 0u);
  sendMouse(*counter, WM_LBUTTONUP, cellX(1), 14);
  settle();
  // One click would give 400, so 500 or more proves the repeat. Just the hundreds were held, so
  // the rest stays 0.
  EXPECT_GE(counter->CurrentValue(), 500);
  EXPECT_EQ(counter->CurrentValue() % 100, 0);
}

// The button-up of a held button can go elsewhere: the pointer left the
// counter (which then lets the capture go), or another window took the
// capture. Either way the repeat ends, the value settles and is stored, and
// moving back over the counter rolls nothing.
TEST_F(CounterTest, AHeldButtonLostToAnotherWindowStopsTheRollAndAppliesIt) {
  enum Loss { PointerLeaves, CaptureTaken };
  for (Loss loss : {PointerLeaves, CaptureTaken}) {
    SCOPED_TRACE(loss);
    counter->SetValue(300);
    settings.resolution = 300;
    // Moving over the counter makes it take the capture, which this test then has it lose.
    sendMouse(*counter, WM_MOUSEMOVE, cellX(1), 14);
    ASSERT_EQ(::GetCapture(), counter->m_hWnd);
    sendMouse(*counter, WM_LBUTTONDOWN, cellX(1), 14, MK_LBUTTON);
    for (int i = 0; i < 12; ++i) ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
    if (loss == PointerLeaves)
      sendMouse(*counter, WM_MOUSEMOVE, 150, 14, MK_LBUTTON);
    else
      ::SetCapture(*host);
    settle();
    const int settledValue = counter->CurrentValue();
    // The exact value depends on the ticks; above 300 it has rolled, and below 4800 it was stopped
    // and didn't just run into the maximum.
    EXPECT_GT(settledValue, 300);
    EXPECT_LT(settledValue, 4800);
    EXPECT_EQ(settings.resolution, settledValue);
    ::ReleaseCapture();
    sendMouse(*counter, WM_MOUSEMOVE, cellX(1), 14);
    // Enough ticks to show a repeat that had come back to life with the pointer.
    for (int i = 0; i < 40; ++i) ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
    EXPECT_EQ(counter->CurrentValue(), settledValue);
    EXPECT_EQ(counter->timerId, 0u);
    // Moves off the counter again, so that it lets the capture go before the next round.
    sendMouse(*counter, WM_MOUSEMOVE, 150, 14);
  }
}

// A value set while the digits roll ends the roll there.
TEST_F(CounterTest, MiddleClickDuringARollSettlesAtThreeHundred) {
  counter->SetValue(300);
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, 2);
  ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
  sendMouse(*counter, WM_MBUTTONDOWN, cellX(0), 14);
  // The roll towards 310 was one tick in; if any of it were left, these ticks would carry it on
  // past 300.
  for (int i = 0; i < 40; ++i) ::SendMessageA(*counter, WM_TIMER, COUNTER_TIMER, 0);
  EXPECT_EQ(pictures(), "0300");
  EXPECT_EQ(counter->CurrentValue(), 300);
  EXPECT_EQ(settings.resolution, 300);
}

TEST_F(CounterTest, PercentShowsDigitsAndTheSignWithoutStoringAnything) {
  counter->SetValue(600);
  counter->ShowPercent(7);
  EXPECT_EQ(pictures(), "007%");
  counter->ShowPercent(100);
  EXPECT_EQ(pictures(), "100%");
  // Still the value from SetUp: neither SetValue(600) nor the percentages reached the settings.
  EXPECT_EQ(settings.resolution, 300);
}

TEST_F(CounterTest, MiddleClickShowsAndStoresThreeHundredAtOnce) {
  RecordingLinks links;
  scanWindowLinks.dialog = &links;
  scanWindowLinks.basic = &links;
  counter->SetValue(1200);
  sendMouse(*counter, WM_MBUTTONDOWN, cellX(0), 14);
  // No ticks are sent before this check, as a middle click doesn't roll.
  EXPECT_EQ(pictures(), "0300");
  EXPECT_EQ(settings.resolution, 300);
  EXPECT_EQ(links.shownResolutions.back(), 300);
  EXPECT_EQ(counter->timerId, 0u);
}

TEST_F(CounterTest, ASettledChangeGoesToTheOpenWindows) {
  RecordingLinks links;
  // One recorder stands for all three windows, so the single entry expected below means a single
  // report in all.
  scanWindowLinks.dialog = &links;
  scanWindowLinks.basic = &links;
  scanWindowLinks.preview = &links;
  counter->SetValue(300);
  // Drops whatever setting the start value reported, so that what is left comes from the click.
  links.shownResolutions.clear();
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, 1);
  settle();
  ASSERT_EQ(links.shownResolutions.size(), 1u);
  EXPECT_EQ(links.shownResolutions[0], 400);
  EXPECT_EQ(links.settledResolutions, 1);
  EXPECT_EQ(links.scanInfoUpdates, 1);
}

}  // namespace
