// The preview's rulers: the tick walk of the point and pixel units, the
// pixel unit's vertical labels written as columns of characters, and the
// rulers of the real window at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CursorInfo.h"
#include "IniSettings.h"
#include "MemoryCanvas.h"
#include "ModelConstants.h"
#include "PreviewRuler.h"
#include "PreviewSessionFixture.h"
#include "ScannerSession.h"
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

// A ruler 170 pixels long over a whole-bed image of 170 pixels shown at
// `zoom`, from the image's start: it shows 1/zoom of the image.
PreviewRuler zoomedRuler(int unit, int zoom) {
  PreviewRuler r = wholeRuler(unit, 170, zoom, false);
  r.last = 169;
  r.rect.right = r.rect.left + 170;
  return r;
}

// The texts of a ruler's labels, in order.
std::vector<std::string> labelTexts(const PreviewRuler& r, const std::vector<RulerTick>& ticks) {
  MemoryCanvas canvas(r.rect.right + 1, 18);
  std::vector<std::string> texts;
  for (const RulerLabel& l : RulerLabels(canvas.dc(), r, false, ticks, nullptr, nullptr)) texts.push_back(l.text);
  return texts;
}

// The less of the page a ruler shows, the closer its labels, in each unit's
// own steps: the whole page's steps at full size, then at most five labels
// a ruler, so that at least two stand; ticks divide the step between
// labels as on the whole page (4, 5, 5, 10, 10).
TEST(PreviewRulerTicks, LabelsComeCloserAsTheZoomShowsLess) {
  const struct {
    int unit, zoom;
    std::vector<std::string> first;
  } cases[] = {
      {UNIT_INCH, 1, {"1", "2", "3"}},        {UNIT_INCH, 2, {"1", "2", "3"}},
      {UNIT_INCH, 4, {"0.5", "1", "1.5"}},    {UNIT_INCH, 8, {"0.25", "0.5", "0.75"}},
      {UNIT_CM, 1, {"5", "10", "15"}},        {UNIT_CM, 2, {"2.5", "5", "7.5"}},
      {UNIT_CM, 4, {"1", "2", "3"}},        {UNIT_CM, 8, {"1", "2"}},
      {UNIT_MM, 1, {"50", "100", "150"}},     {UNIT_MM, 2, {"25", "50", "75"}},
      {UNIT_MM, 4, {"10", "20", "30"}},     {UNIT_MM, 8, {"10", "20"}},
      {UNIT_POINT, 1, {"100", "300", "500"}}, {UNIT_POINT, 2, {"100", "200", "300"}},
      {UNIT_POINT, 4, {"50", "100", "150"}},  {UNIT_POINT, 8, {"20", "40", "60"}},
      {UNIT_PIXEL, 1, {"1000", "2000"}},      {UNIT_PIXEL, 2, {"500", "1000"}},
      {UNIT_PIXEL, 4, {"200", "400", "600"}}, {UNIT_PIXEL, 8, {"100", "200", "300"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << " zoom " << c.zoom);
    const PreviewRuler r = zoomedRuler(c.unit, c.zoom);
    const std::vector<RulerTick> ticks = RulerTicks(r, false, RulerScale{8499, c.zoom, 300});
    std::vector<std::string> texts = labelTexts(r, ticks);
    ASSERT_GE(texts.size(), c.first.size());
    texts.resize(c.first.size());
    EXPECT_EQ(texts, c.first);
    // Short ticks only between long ones, the same count each time.
    std::vector<size_t> longs;
    for (size_t i = 0; i < ticks.size(); ++i) {
      if (ticks[i].isLong) {
        longs.push_back(i);
      } else {
        EXPECT_FALSE(ticks[i].labelled);
      }
    }
    ASSERT_GE(longs.size(), 2u);
    for (size_t k = 1; k < longs.size(); ++k) EXPECT_EQ(longs[k] - longs[k - 1], RulerLabelEvery(c.unit));
  }
}

TEST(PreviewRulerTicks, PixelLabelsDownTheVerticalRulerStartAtTheEighthShortTick) {
  // 11.5 inches at 300 dpi: 3450 pixels; at zoom 2 a ruler as long as the
  // image shows half of them: a tick every 50 pixels, a long tick every 500.
  const PreviewRuler r = wholeRuler(UNIT_PIXEL, 230, 1, true);
  const RulerScale scale = {11499, 2, 300};
  const std::vector<RulerTick> ticks = RulerTicks(r, true, scale);
  std::vector<size_t> longs;
  for (size_t i = 0; i < ticks.size(); ++i)
    if (ticks[i].isLong) longs.push_back(i);
  ASSERT_GE(longs.size(), 3u);
  EXPECT_EQ(ticks[longs[0]].label, 500);
  EXPECT_EQ(ticks[longs[1]].label, 1000);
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
  for (const RulerTick& t : RulerTicks(h, false, RulerScale{8499, 2, 300})) EXPECT_EQ(t.columnAt, -1);
  const PreviewRuler inch = wholeRuler(UNIT_INCH, 230, 2, true);
  for (const RulerTick& t : RulerTicks(inch, true, RulerScale{11499, 2, 300})) EXPECT_EQ(t.columnAt, -1);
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
  const std::vector<RulerTick> ticks = RulerTicks(r, true, RulerScale{11499, 2, 300});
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

TEST(PreviewRulerDrawing, TicksAreLongAtLabelsAndShortBetween) {
  const PreviewRuler r = zoomedRuler(UNIT_POINT, 8);
  std::vector<RulerTick> ticks = RulerTicks(r, false, RulerScale{8499, 8, 300});
  for (RulerTick& t : ticks) t.labelled = false;  // the marks alone
  MemoryCanvas canvas(r.rect.right + 1, 18);
  DrawRuler(canvas.dc(), r, false, ticks, nullptr);
  int checked = 0;
  for (const RulerTick& t : ticks) {
    const int x = r.rect.left + t.offset;
    if (x + 1 >= r.rect.right) break;
    // The tick runs up from bottom - 1; count its black pixels.
    int length = 0;
    while (length < 16 && black(canvas, x, r.rect.bottom - 1 - length)) ++length;
    EXPECT_EQ(length, t.isLong ? 11 : 4) << t.offset;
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


// The ink of a label written alone, character by character, on white.
int inkOf(const char* text, HFONT font) {
  int count = 0;
  for (const char* c = text; *c; ++c) {
    MemoryCanvas alone(24, 24, RGB(255, 255, 255));
    HGDIOBJ old = ::SelectObject(alone.dc(), font);
    ::SetBkMode(alone.dc(), TRANSPARENT);
    ::TextOutA(alone.dc(), 4, 4, c, 1);
    ::SelectObject(alone.dc(), old);
    for (int y = 0; y < alone.height(); ++y)
      for (int x = 0; x < alone.width(); ++x) count += ink(alone, x, y);
  }
  return count;
}

// Both rulers of the real window, zoomed in at `along` % of the image, drawn
// as the window draws them: twice, once with the tick marks alone and once
// with the labels alone (lines and fills left out by the canvas's raster
// operation). Each ruler shows at least `fewest` labels; no label ink falls
// on a tick mark, under the paper-length handle or on another label; each
// label shows all its ink, inside the ruler.
void expectWholeLabels(CPreviewWnd& p, int zoom, int along, size_t fewest) {
  HFONT font = sessionFonts[2];
  ASSERT_NE(font, nullptr);
  p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
  const RECT& image = p.imageRect;
  const POINT at = {image.left + (image.right - image.left) * along / 100,
                    image.top + (image.bottom - image.top) * along / 100};
  p.SetZoom(at, zoom);
  // The handle as the window shows it, at full size only.
  RECT handle = {};
  const bool handleShown = ::IsWindowVisible(p.paperLengthHandle.m_hWnd) != FALSE;
  EXPECT_EQ(handleShown, zoom == 1);
  if (handleShown) {
    ::GetWindowRect(p.paperLengthHandle.m_hWnd, &handle);
    ::MapWindowPoints(nullptr, p.m_hWnd, reinterpret_cast<POINT*>(&handle), 2);
  }
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const PreviewRuler& r = vertical ? p.verticalRuler : p.horizontalRuler;
    const RECT& area = p.active->area;
    const float width = float(area.right - area.left), height = float(area.bottom - area.top);
    const RulerScale scale = {vertical ? height : width, zoom, currentSettings->resolution};
    const std::vector<RulerTick> ticks = RulerTicks(r, vertical, scale);
    const RECT* keepClear = vertical && handleShown ? &handle : nullptr;
    // Where the window writes its labels: inside the ruler, clear of the
    // handle and of one another.
    const std::vector<RulerLabel> places = p.RulerLabelsShown(vertical);
    EXPECT_GE(places.size(), fewest);
    RECT common;
    for (size_t i = 0; i < places.size(); ++i) {
      const RulerLabel& l = places[i];
      EXPECT_TRUE(l.box.left >= r.rect.left && l.box.right <= r.rect.right && l.box.top >= r.rect.top &&
                  l.box.bottom <= r.rect.bottom)
          << l.text;
      if (keepClear) {
        EXPECT_FALSE(::IntersectRect(&common, &l.box, keepClear)) << l.text;
      }
      for (size_t k = i + 1; k < places.size(); ++k)
        EXPECT_FALSE(::IntersectRect(&common, &l.box, &places[k].box)) << l.text << " " << places[k].text;
    }
    std::vector<RulerTick> unlabelled = ticks;
    for (RulerTick& t : unlabelled) t.labelled = false;
    MemoryCanvas marks(r.rect.right + 1, r.rect.bottom + 1);
    int labelInk = 0;
    for (const RulerLabel& l : RulerLabels(marks.dc(), r, vertical, ticks, font, keepClear))
      labelInk += inkOf(l.text, font);
    EXPECT_GT(labelInk, 0);
    DrawRuler(marks.dc(), r, vertical, unlabelled, font, keepClear);
    MemoryCanvas labels(r.rect.right + 1, r.rect.bottom + 1, RGB(255, 255, 255));
    ::SetROP2(labels.dc(), R2_NOP);
    DrawRuler(labels.dc(), r, vertical, ticks, font, keepClear);
    int shown = 0, onTicks = 0, underHandle = 0;
    for (int y = 0; y < labels.height(); ++y)
      for (int x = 0; x < labels.width(); ++x) {
        if (!ink(labels, x, y)) continue;
        ++shown;
        onTicks += black(marks, x, y);
        underHandle += keepClear && ::PtInRect(keepClear, POINT{x, y});
      }
    EXPECT_EQ(onTicks, 0);
    EXPECT_EQ(underHandle, 0);
    EXPECT_EQ(shown, labelInk);
  }
}

// Every unit at every zoom, zoomed in at every tenth of the image from its
// start to its end: each ruler shows at least two whole labels.
TEST_F(PreviewSessionTest, RulerLabelsAreWholeAndClearOfTheirTicks) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  currentSettings->resolution = 300;
  const char* names[] = {"inch", "cm", "mm", "point", "pixel"};
  for (int unit = UNIT_INCH; unit <= UNIT_PIXEL; ++unit) {
    ::SendMessageA(p.m_hWnd, WM_COMMAND, 2030 + unit, 0);
    for (int zoom : {1, 2, 4, 8})
      for (int along = 0; along <= 100; along += 10) {
        SCOPED_TRACE(testing::Message() << names[unit] << " zoom " << zoom << " at " << along << " %");
        expectWholeLabels(p, zoom, along, 2);
      }
    p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
  }
}

// The pixel unit counts at the current job's resolution: at the lowest a
// user can set (1 dpi, a page of 8 by 11 pixels), at 100, at the optical
// resolution and at the highest, both rulers show at least two whole labels
// at every zoom, wherever they are scrolled.
TEST_F(PreviewSessionTest, PixelRulersShowLabelsAtEveryResolution) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2034, 0);  // pixels
  for (int dpi : {1, 100, int(maxOpticalResolution), int(capabilityRecord.maxResolution)}) {
    currentSettings->resolution = static_cast<uint16_t>(dpi);
    for (int zoom : {1, 2, 4, 8})
      for (int along = 0; along <= 100; along += 10) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, zoom " << zoom << " at " << along << " %");
        expectWholeLabels(p, zoom, along, 2);
      }
  }
  p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
  currentSettings->resolution = 300;
}

// Dragging the paper-length handle leaves no copy of it behind: what the
// window shows where the handle was is what a whole repaint shows there.
TEST_F(PreviewSessionTest, TheDraggedPaperLengthHandleLeavesNoTrace) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  HWND handle = p.paperLengthHandle.m_hWnd;
  ASSERT_TRUE(::IsWindowVisible(handle));
  RECT was;
  ::GetWindowRect(handle, &was);
  ::MapWindowPoints(nullptr, p.m_hWnd, reinterpret_cast<POINT*>(&was), 2);
  const WORD length = prescanPaperLength;
  sendMouse(handle, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  sendMouse(handle, WM_MOUSEMOVE, 8, -20, MK_LBUTTON);
  sendMouse(handle, WM_MOUSEMOVE, 8, -40, MK_LBUTTON);
  sendMouse(handle, WM_LBUTTONUP, 8, -40, 0);
  pumpUntil([] { return false; }, 100);
  ASSERT_NE(prescanPaperLength, length);
  RECT now;
  ::GetWindowRect(handle, &now);
  ::MapWindowPoints(nullptr, p.m_hWnd, reinterpret_cast<POINT*>(&now), 2);
  ASSERT_GE(was.top, now.bottom);  // the old place is free
  EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-paper-length-dragged.bmp")));
  std::vector<COLORREF> after;
  for (int y = was.top; y < was.bottom; ++y)
    for (int x = was.left; x < was.right; ++x) after.push_back(shown(x, y));
  ::RedrawWindow(p.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  pumpUntil([] { return false; }, 100);
  size_t i = 0, differ = 0;
  for (int y = was.top; y < was.bottom; ++y)
    for (int x = was.left; x < was.right; ++x) differ += after[i++] != shown(x, y);
  EXPECT_EQ(differ, 0u);
}

// The paper-length handle dragged up and back to where it was pressed gives
// the length it started from, whatever that was; dragged past the ruler's
// end it gives the longest, never stopping short of it.
TEST_F(PreviewSessionTest, TheDraggedPaperLengthHandleComesBackToItsStart) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  HWND handle = p.paperLengthHandle.m_hWnd;
  const WORD saved = prescanPaperLength;
  const int longest = capabilityRecord.maxLength - 1;
  for (int start : {longest + 1, longest, 11000, 8500, 4000, 1001}) {
    SCOPED_TRACE(start);
    prescanPaperLength = static_cast<WORD>(start);
    p.PlacePaperLengthHandle();
    ASSERT_TRUE(::IsWindowVisible(handle));
    RECT was;
    ::GetWindowRect(handle, &was);
    // The pointer dy rows from where it pressed; the handle moves under it,
    // so its coordinates are the handle's as it stands now.
    auto pointer = [&](UINT message, int dy, WPARAM keys) {
      RECT now;
      ::GetWindowRect(handle, &now);
      sendMouse(handle, message, 8, 3 + dy + was.top - now.top, keys);
    };
    pointer(WM_LBUTTONDOWN, 0, MK_LBUTTON);
    for (int dy : {-5, -60, -120, -1, 0}) pointer(WM_MOUSEMOVE, dy, MK_LBUTTON);
    pointer(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(prescanPaperLength, start);
    RECT now;
    ::GetWindowRect(handle, &now);
    EXPECT_EQ(now.top, was.top);
    // Down past the ruler's end, quickly.
    pointer(WM_LBUTTONDOWN, 0, MK_LBUTTON);
    pointer(WM_MOUSEMOVE, 400, MK_LBUTTON);
    pointer(WM_LBUTTONUP, 400, 0);
    EXPECT_EQ(prescanPaperLength, std::max(start, longest));
  }
  prescanPaperLength = saved;
  p.PlacePaperLengthHandle();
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
  // The pixel rulers at the lowest and the highest resolution, and at the
  // lowest zoomed in.
  for (int dpi : {1, int(capabilityRecord.maxResolution)}) {
    currentSettings->resolution = static_cast<uint16_t>(dpi);
    p.DrawRulers();
    pumpUntil([] { return false; }, 50);
    EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-rulers-pixel-" + std::to_string(dpi) + "dpi.bmp")));
  }
  currentSettings->resolution = 1;
  ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 8), 1);
  p.DrawRulers();
  pumpUntil([] { return false; }, 50);
  EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-rulers-pixel-1dpi-zoom8.bmp")));
  p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
  currentSettings->resolution = 300;

  for (const auto& shot : {std::make_pair(2030, "scanui-rulers-inch.bmp"), std::make_pair(2031, "scanui-rulers-cm.bmp"),
                          std::make_pair(2032, "scanui-rulers-mm.bmp"), std::make_pair(2033, "scanui-rulers-point.bmp")}) {
    ::SendMessageA(p.m_hWnd, WM_COMMAND, shot.first, 0);
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath(shot.second)));
  }

  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2033, 0);  // points
  ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 8), 1);
  pumpUntil([] { return false; }, 100);
  p.DrawRulers();
  EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-rulers-point-zoom8.bmp")));

  // Every unit at 200, 400 and 800 %, at the image's start.
  const char* names[] = {"inch", "cm", "mm", "point", "pixel"};
  for (int zoom : {2, 4, 8}) {
    ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1), 1);
    ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, zoom), 1);
    for (int unit = 0; unit < 5; ++unit) {
      ::SendMessageA(p.m_hWnd, WM_COMMAND, 2030 + unit, 0);
      p.DrawRulers();
      pumpUntil([] { return false; }, 50);
      EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath(std::string("scanui-rulers-") + names[unit] + "-zoom" +
                                                          std::to_string(zoom) + ".bmp")));
    }
  }
  p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
}

}  // namespace
