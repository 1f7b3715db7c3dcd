// The preview's rulers: the tick walk of the point and pixel units, the
// pixel unit's vertical labels written as columns of characters, and the
// rulers of the real window at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "CursorInfo.h"
#include "IniSettings.h"
#include "MemoryCanvas.h"
#include "PreviewRuler.h"
#include "PreviewSessionFixture.h"
#include "ScreenShot.h"

namespace {

// A ruler over a whole-bed image of `pixels` pixels shown at `zoom`, all of
// it visible.
PreviewRuler wholeRuler(int unit, int pixels, int zoom, bool vertical) {
  PreviewRuler r = {};
  r.unit = static_cast<uint16_t>(unit);
  r.length = static_cast<uint16_t>(pixels);
  r.first = 0;
  r.last = static_cast<uint16_t>(pixels * zoom - 1);
  r.rect = vertical ? RECT{0, 17, 17, 17 + pixels * zoom} : RECT{17, 1, 17 + pixels * zoom, 17};
  return r;
}

TEST(PreviewRulerTicks, PointsAtZoomEightLabelTheTickHalfwayBetweenLongTicks) {
  const PreviewRuler r = wholeRuler(UNIT_POINT, 170, 8, false);
  const RulerScale scale = {8499, 8499, 8, 300};
  const std::vector<RulerTick> ticks = RulerTicks(r, false, scale);
  std::vector<int> halves;
  const RulerTick* previousLong = nullptr;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const RulerTick& t = ticks[i];
    if (t.isLong) {
      EXPECT_FALSE(t.half);
      EXPECT_TRUE(t.labelled) << t.label;  // no label is left out at zoom 8
      previousLong = &t;
    }
    if (!t.half) continue;
    EXPECT_FALSE(t.isLong);
    ASSERT_TRUE(t.labelled);
    halves.push_back(t.label);
    // Five short steps after a long tick, labelled with its value + 50.
    if (previousLong) {
      EXPECT_EQ(t.label, previousLong->label + 50);
      ASSERT_GE(i, 5u);
      EXPECT_TRUE(ticks[i - 5].isLong);
    }
  }
  ASSERT_GE(halves.size(), 5u);
  EXPECT_EQ(std::vector<int>(halves.begin(), halves.begin() + 5), (std::vector<int>{50, 150, 250, 350, 450}));
  // Other ticks stay short and unlabelled.
  for (const RulerTick& t : ticks) {
    if (!t.isLong && !t.half) {
      EXPECT_FALSE(t.labelled);
    }
  }

  // Below zoom 8 there is no labelled mid tick.
  for (int zoom : {1, 2, 4}) {
    const PreviewRuler z = wholeRuler(UNIT_POINT, 170, zoom, false);
    const RulerScale s = {8499, 8499, zoom, 300};
    for (const RulerTick& t : RulerTicks(z, false, s)) EXPECT_FALSE(t.half) << zoom;
  }
}

TEST(PreviewRulerTicks, PixelLabelsDownTheVerticalRulerStartAtTheEighthShortTick) {
  // 11.5 inches at 300 dpi: 3450 pixels, a long tick every 1000.
  const PreviewRuler r = wholeRuler(UNIT_PIXEL, 230, 2, true);
  const RulerScale scale = {11499, 8499, 2, 300};
  const std::vector<RulerTick> ticks = RulerTicks(r, true, scale);
  std::vector<size_t> longs;
  for (size_t i = 0; i < ticks.size(); ++i)
    if (ticks[i].isLong) longs.push_back(i);
  ASSERT_GE(longs.size(), 3u);
  EXPECT_EQ(ticks[longs[0]].label, 1000);
  EXPECT_EQ(ticks[longs[1]].label, 2000);
  // The first label stands at its tick in one line.
  EXPECT_EQ(ticks[longs[0]].columnAt, -1);
  for (size_t k = 1; k < longs.size(); ++k) {
    const RulerTick& t = ticks[longs[k]];
    ASSERT_TRUE(t.labelled);
    EXPECT_EQ(t.columnAt, ticks[longs[k - 1] + 8].offset) << t.label;
    EXPECT_LT(t.columnAt, t.offset);
  }
  // The horizontal ruler and the other units write every label in one line.
  const PreviewRuler h = wholeRuler(UNIT_PIXEL, 170, 2, false);
  for (const RulerTick& t : RulerTicks(h, false, RulerScale{8499, 8499, 2, 300})) EXPECT_EQ(t.columnAt, -1);
  const PreviewRuler inch = wholeRuler(UNIT_INCH, 230, 2, true);
  for (const RulerTick& t : RulerTicks(inch, true, RulerScale{11499, 8499, 2, 300})) EXPECT_EQ(t.columnAt, -1);
}

// The session's small ruler font.
HFONT rulerFont() {
  return ::CreateFontA(-8, 0, 0, 0, 300, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

bool black(const MemoryCanvas& c, int x, int y) { return c.pixel(x, y) == RGB(0, 0, 0); }
// Text may be smoothed: anything clearly darker than the ruler's light gray.
bool ink(const MemoryCanvas& c, int x, int y) { return GetRValue(c.pixel(x, y)) < 140; }

TEST(PreviewRulerDrawing, VerticalPixelLabelsAreColumnsOfSingleCharacters) {
  const PreviewRuler r = wholeRuler(UNIT_PIXEL, 230, 2, true);
  const std::vector<RulerTick> ticks = RulerTicks(r, true, RulerScale{11499, 8499, 2, 300});
  MemoryCanvas canvas(17, r.rect.bottom + 1);
  HFONT font = rulerFont();
  DrawRuler(canvas.dc(), r, true, ticks, font);
  HDC dc = canvas.dc();
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  const int step = tm.tmHeight - tm.tmInternalLeading;
  ASSERT_GT(step, 0);
  canvas.saveBmp(screenshotPath("scanui-ruler-pixel-vertical.bmp").c_str());

  // Text ink lies left of the long ticks (which start at right - 10).
  auto inkInRows = [&](int top, int bottom) {
    for (int y = std::max(0, top); y < std::min(canvas.height(), bottom); ++y)
      for (int x = 1; x < 17 - 10; ++x)
        if (ink(canvas, x, y)) return true;
    return false;
  };
  int columns = 0;
  for (const RulerTick& t : ticks) {
    if (t.columnAt < 0 || !t.labelled) continue;
    ++columns;
    const int top = r.rect.top + t.columnAt;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", t.label);
    // One character in each cell down the column, none in the cell below it.
    for (int c = 0; c < n; ++c) EXPECT_TRUE(inkInRows(top + c * step, top + (c + 1) * step)) << t.label << " " << c;
    EXPECT_FALSE(inkInRows(top + n * step + 2, top + n * step + step)) << t.label;
  }
  EXPECT_GE(columns, 2);
}

TEST(PreviewRulerDrawing, PointHalfTicksAreSevenPixelsLong) {
  const PreviewRuler r = wholeRuler(UNIT_POINT, 170, 8, false);
  const std::vector<RulerTick> ticks = RulerTicks(r, false, RulerScale{8499, 8499, 8, 300});
  MemoryCanvas canvas(r.rect.right + 1, 18);
  DrawRuler(canvas.dc(), r, false, ticks, nullptr);
  int checked = 0;
  for (const RulerTick& t : ticks) {
    const int x = r.rect.left + t.offset;
    if (x + 1 >= r.rect.right) break;
    // The tick runs up from bottom - 1; count its black pixels.
    int length = 0;
    while (length < 16 && black(canvas, x, r.rect.bottom - 1 - length)) ++length;
    EXPECT_EQ(length, t.isLong ? 11 : t.half ? 6 : 4) << t.offset;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

// --- the rulers of the real window ------------------------------------------

// Watches the unit menu as it opens: which item is checked and whether
// "Pixel" is greyed; then closes it again.
struct UnitMenuSeen {
  UINT checked = 0;
  bool pixelGrayed = false;
  bool opened = false;
} unitMenuSeen;

LRESULT CALLBACK watchUnitMenu(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITMENUPOPUP) {
    HMENU menu = reinterpret_cast<HMENU>(call->wParam);
    unitMenuSeen.opened = true;
    for (UINT id = 2030; id <= 2034; ++id)
      if (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) unitMenuSeen.checked = id;
    unitMenuSeen.pixelGrayed = (::GetMenuState(menu, 2034, MF_BYCOMMAND) & MF_GRAYED) != 0;
    ::EndMenu();
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PreviewSessionTest, TheUnitMenuChecksTheUnitAndGreysPixelsWhenTheJobHasNone) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2032, 0);  // mm
  HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, watchUnitMenu, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (uint16_t none : {0, 1}) {
    SCOPED_TRACE(none);
    unitMenuSeen = {};
    currentSettings->noPixelUnit = none;
    ::SendMessageA(p.m_hWnd, WM_COMMAND, 460, 0);
    EXPECT_TRUE(unitMenuSeen.opened);
    EXPECT_EQ(unitMenuSeen.checked, 2032u);
    EXPECT_EQ(unitMenuSeen.pixelGrayed, none != 0);
  }
  ::UnhookWindowsHookEx(hook);
  currentSettings->noPixelUnit = 0;
}


TEST_F(PreviewSessionTest, RulerScreenshots) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  currentSettings->resolution = 300;
  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2034, 0);  // pixels
  ::RedrawWindow(p.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  pumpUntil([] { return false; }, 100);
  p.DrawRulers();
  EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-rulers-pixel.bmp")));

  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2033, 0);  // points
  ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 8), 1);
  pumpUntil([] { return false; }, 100);
  p.DrawRulers();
  EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-rulers-point-zoom8.bmp")));
}

}  // namespace
