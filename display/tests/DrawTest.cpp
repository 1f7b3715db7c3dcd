// Images go in through WinADisplayImg and come out of a memory device context.
#include "DisplayFixture.h"
#include "MemoryCanvas.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// An 8-bit image whose every pixel has its own level: 16 * y + x + 1.
std::vector<uint8_t> numberedGreys(int width, int height) {
  // Lines follow each other with no padding bytes, as the image source delivers them. The levels
  // stay distinct and within a byte for the sizes used here: the last pixel of a 12 by 12 image is
  // 16 * 11 + 11 + 1 = 188. Wider than 16 pixels, levels would repeat from one row to the next.
  std::vector<uint8_t> lines;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) lines.push_back(static_cast<uint8_t>(16 * y + x + 1));
  return lines;
}

// The expected colour for a pixel of numberedGreys; the two formulas must change together.
COLORREF numberedGrey(int x, int y) { return grey(16 * y + x + 1); }

}  // namespace

// Four different colours in a 2 by 2 image tell a vertical flip, a mirrored row and swapped red
// and blue apart from a correct result.
TEST_F(DisplayTest, ColourImageComesOutUpright) {
  auto lines = rgbLines({kRed, kGreen, kBlue, kWhite});
  ASSERT_EQ(WinADisplayImg(24, 2, 2, lines.data()), 1);
  MemoryCanvas canvas(2, 2);
  draw(canvas.dc(), {0, 0, 2, 2}, 1);
  EXPECT_EQ(canvas.pixel(0, 0), kRed);
  EXPECT_EQ(canvas.pixel(1, 0), kGreen);
  EXPECT_EQ(canvas.pixel(0, 1), kBlue);
  EXPECT_EQ(canvas.pixel(1, 1), kWhite);
}

TEST_F(DisplayTest, OneBitImageShowsSetBitsWhiteAndClearBitsBlack) {
  // 12 pixels a line take two bytes; the second line starts at its own byte.
  const uint8_t lines[] = {0xA0, 0x10, 0x80, 0x00};
  ASSERT_EQ(WinADisplayImg(1, 12, 2, lines), 1);
  MemoryCanvas canvas(12, 2);
  draw(canvas.dc(), {0, 0, 12, 2}, 1);
  for (int x = 0; x < 12; ++x) {
    SCOPED_TRACE(x);
    // The highest bit is the leftmost pixel. 0xA0 is 1010 0000 and sets pixels 0 and 2; 0x10 is
    // 0001 0000 in the second byte and sets pixel 8 + 3 = 11.
    bool set0 = x == 0 || x == 2 || x == 11;
    EXPECT_EQ(canvas.pixel(x, 0), set0 ? kWhite : kBlack);
    EXPECT_EQ(canvas.pixel(x, 1), x == 0 ? kWhite : kBlack);
  }
}

// Rows of widths that are not a multiple of four bytes must not shear.
TEST_F(DisplayTest, OddWidthsArePaddedToWholeWords) {
  // At 8 bits the widths 1, 3 and 5 take 4, 4 and 8 bytes once padded; at 24 bits they take 3, 9
  // and 15 bytes, padded to 4, 12 and 16.
  struct Case {
    uint16_t bits;
    int width, height;
  } cases[] = {{8, 1, 3}, {8, 3, 3}, {8, 5, 2}, {24, 1, 3}, {24, 3, 2}, {24, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width);
    // Red changes with x and green with y, so a pixel from a wrong column or row shows. The
    // largest values, 161, 122 and 33, stay within a byte.
    std::vector<COLORREF> colours;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) colours.push_back(RGB(40 * x + 1, 60 * y + 2, 7 * x + y + 3));
    std::vector<uint8_t> lines =
        c.bits == 24 ? rgbLines(colours) : numberedGreys(c.width, c.height);
    ASSERT_EQ(WinADisplayImg(c.bits, c.width, c.height, lines.data()), 1);
    MemoryCanvas canvas(c.width, c.height);
    draw(canvas.dc(), {0, 0, c.width, c.height}, 1);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(canvas.pixel(x, y),
                  c.bits == 24 ? colours[y * c.width + x] : numberedGrey(x, y))
            << x << "," << y;
  }
}

TEST_F(DisplayTest, FitStretchesTheWholeImageOverTheDestination) {
  auto lines = rgbLines({kRed, kGreen, kBlue, kWhite});
  ASSERT_EQ(WinADisplayImg(24, 2, 2, lines.data()), 1);
  MemoryCanvas canvas(10, 8);
  // The right and bottom edges are exclusive, so x runs from 2 to 7 and y from 1 to 6, and each
  // image pixel becomes a 3 by 3 block.
  draw(canvas.dc(), {2, 1, 8, 7}, 1);  // 6 by 6 at (2, 1)
  EXPECT_EQ(canvas.pixel(2, 1), kRed);
  EXPECT_EQ(canvas.pixel(7, 1), kGreen);
  EXPECT_EQ(canvas.pixel(2, 6), kBlue);
  EXPECT_EQ(canvas.pixel(7, 6), kWhite);
  // These three points lie just outside the destination: left of it, right of it and below it.
  EXPECT_EQ(canvas.pixel(1, 1), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.pixel(8, 6), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.pixel(7, 7), MemoryCanvas::kUntouched);
}

// Magnified drawing: the scroll position is in magnified pixels, the image
// lands at (0, 0) and covers destination.right by destination.bottom.
TEST_F(DisplayTest, ZoomMagnifiesFromTheScrollPosition) {
  // zoom is what the draw is given, factor the magnification expected of it. The values 3 and 16
  // are expected to come out at factor 1, like an unmagnified image.
  struct Case {
    int zoom, factor;
    POINT scroll;
    int right, bottom;
  } cases[] = {
      {2, 2, {0, 0}, 8, 8},    {2, 2, {4, 6}, 6, 6},   {4, 4, {8, 4}, 8, 12},
      {8, 8, {16, 40}, 16, 8}, {3, 1, {2, 1}, 4, 5},   {1 << 4, 1, {5, 9}, 3, 3},
  };
  auto lines = numberedGreys(12, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll.x << ","
                                    << c.scroll.y);
    // Prepared anew for each case, because a draw uses the prepared image up.
    ASSERT_EQ(WinADisplayImg(8, 12, 12, lines.data()), 1);
    // Two spare pixels on the right and at the bottom leave room to see a draw that runs over its
    // edge.
    MemoryCanvas canvas(c.right + 2, c.bottom + 2);
    draw(canvas.dc(), {0, 0, c.right, c.bottom}, c.zoom, c.scroll);
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x)
        ASSERT_EQ(canvas.pixel(x, y), numberedGrey((c.scroll.x + x) / c.factor,
                                                   (c.scroll.y + y) / c.factor))
            << x << "," << y;
    EXPECT_EQ(canvas.pixel(c.right, 0), MemoryCanvas::kUntouched);
    EXPECT_EQ(canvas.pixel(0, c.bottom), MemoryCanvas::kUntouched);
  }
}

TEST_F(DisplayTest, OriginPlacesTheImageAndIsRestored) {
  auto lines = numberedGreys(4, 4);
  MemoryCanvas canvas(12, 12);
  // A window origin other than zero makes a draw that resets it to (0, 0), instead of restoring
  // it, fail the check below.
  SetWindowOrgEx(canvas.dc(), 1, 1, nullptr);
  ASSERT_EQ(WinADisplayImg(8, 4, 4, lines.data()), 1);
  draw(canvas.dc(), {0, 0, 4, 4}, 2, {2, 2}, {5, 6});
  POINT org{};
  GetWindowOrgEx(canvas.dc(), &org);
  EXPECT_EQ(org.x, 1);
  EXPECT_EQ(org.y, 1);
  // Logical (5, 6) is device (4, 5); scroll (2, 2) at zoom 2 starts at pixel (1, 1).
  EXPECT_EQ(canvas.pixel(3, 5), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.pixel(4, 5), numberedGrey(1, 1));
  // Two device pixels further on, the magnified position is (4, 4), which is image pixel (2, 2).
  // The 4 by 4 destination ends at device (7, 8), so (8, 9) is the first point past its corner.
  EXPECT_EQ(canvas.pixel(6, 7), numberedGrey(2, 2));
  EXPECT_EQ(canvas.pixel(8, 9), MemoryCanvas::kUntouched);
}

// B draws the image of the A before it once; after a failed A it draws nothing.
TEST_F(DisplayTest, OnlyASuccessfulPrepareIsDrawnAndOnlyOnce) {
  auto good = rgbLines({kRed});
  const uint8_t grey[1] = {9};
  struct Case {
    const char* what;
    uint16_t bits;
    int width, height;
    const uint8_t* lines;
  } failures[] = {{"no lines", 24, 1, 1, nullptr},  {"bits 4", 4, 1, 1, grey},
                  {"width 0", 8, 0, 1, grey},         {"height -1", 8, 1, -1, grey},
                  {"width 65536", 8, 65536, 1, grey}};
  for (const Case& f : failures) {
    SCOPED_TRACE(f.what);
    // A good image goes in first, so the canvas stays untouched only if the failed prepare also
    // discards the image before it.
    ASSERT_EQ(WinADisplayImg(24, 1, 1, good.data()), 1);
    EXPECT_EQ(WinADisplayImg(f.bits, f.width, f.height, f.lines), 0);
    MemoryCanvas canvas(2, 2);
    draw(canvas.dc(), {0, 0, 2, 2}, 1);
    EXPECT_TRUE(canvas.untouched());
  }
  ASSERT_EQ(WinADisplayImg(24, 1, 1, good.data()), 1);
  // Two canvases keep the draws apart: the second one stays untouched only if the first draw used
  // the image up.
  MemoryCanvas first(1, 1), second(1, 1);
  draw(first.dc(), {0, 0, 1, 1}, 1);
  draw(second.dc(), {0, 0, 1, 1}, 1);
  EXPECT_EQ(first.pixel(0, 0), kRed);
  EXPECT_TRUE(second.untouched());
}

TEST_F(DisplayTest, MissingArgumentsOfTheDrawAreHarmless) {
  auto lines = rgbLines({kRed});
  MemoryCanvas canvas(2, 2);
  ASSERT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
  EXPECT_EQ(WinBDisplayImg(canvas.dc(), nullptr, nullptr, nullptr, 1), 0);
  // Each call gets a newly prepared image, so an earlier call that used it up cannot be the reason
  // why nothing appears.
  ASSERT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
  EXPECT_EQ(WinBDisplayImg(nullptr, nullptr, nullptr, nullptr, 1), 0);
  EXPECT_TRUE(canvas.untouched());
  ASSERT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
  RECT whole{0, 0, 1, 1};
  // Without an origin and a scroll position the draw is expected to use zero for both. The
  // untouched check has to come before this call, which is the one that paints.
  EXPECT_EQ(WinBDisplayImg(canvas.dc(), nullptr, nullptr, &whole, 1), 0);
  EXPECT_EQ(canvas.pixel(0, 0), kRed);
}
