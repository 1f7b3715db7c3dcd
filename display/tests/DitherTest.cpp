// The 256-colour road: a 24-bit image drawn to fit is resampled to the
// destination and error-diffused to the 3-3-2 colour cube.
#include "ColourTables.h"
#include "DisplayFixture.h"
#include "MemoryCanvas.h"
#include "ProcessMemory.h"

namespace {

COLORREF cubeColour(unsigned index) {
  RGBQUAD q = colourCubeEntry(index);
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

bool isCubeColour(COLORREF c) {
  for (unsigned i = 0; i < 256; ++i)
    if (cubeColour(i) == c) return true;
  return false;
}

}  // namespace

TEST(ColourCube, EntriesAndIndexArithmetic) {
  EXPECT_EQ(cubeColour(0x92), RGB(146, 146, 170));
  EXPECT_EQ(cubeColour(0), RGB(0, 0, 0));
  EXPECT_EQ(cubeColour(255), RGB(255, 255, 255));
  EXPECT_EQ(colourCubeIndex(200, 100, 128), 205);
  EXPECT_EQ(colourCubeIndex(200, 100, 129) & 3, 2);  // 129 mod 85 = 44 rounds up
  EXPECT_EQ(colourCubeIndex(200, 100, 128) & 3, 1);  // 128 mod 85 = 43 rounds down
}

// A single pixel carries no error in yet, so it shows its own cube entry; a
// destination of one line dithers without a line below.
TEST_F(DisplayTest, PaletteDisplayShowsTheCubeEntryOfAPixel) {
  setPaletteDisplay(true);
  struct Case {
    COLORREF source, shown;
  } cases[] = {
      {RGB(200, 100, 128), cubeColour(205)},
      {RGB(200, 100, 129), cubeColour(206)},
      {RGB(146, 146, 170), RGB(146, 146, 170)},
      {RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    auto lines = rgbLines({c.source});
    ASSERT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
    MemoryCanvas canvas(3, 2);
    draw(canvas.dc(), {1, 0, 1, 0}, 1);  // one pixel: right - left + 1 by bottom - top + 1
    EXPECT_EQ(canvas.pixel(1, 0), c.shown);
    EXPECT_EQ(canvas.pixel(0, 0), MemoryCanvas::kUntouched);
    EXPECT_EQ(canvas.pixel(2, 0), MemoryCanvas::kUntouched);
    EXPECT_EQ(canvas.pixel(1, 1), MemoryCanvas::kUntouched);
  }
}

TEST_F(DisplayTest, DitheredFitResamplesUprightToTheDestinationPlusOne) {
  setPaletteDisplay(true);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  auto lines = rgbLines({colours[0], colours[1], colours[2], colours[3]});
  ASSERT_EQ(WinADisplayImg(24, 2, 2, lines.data()), 1);
  MemoryCanvas canvas(6, 6);
  draw(canvas.dc(), {1, 1, 4, 4}, 1);  // 4 by 4 at (1, 1)
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(canvas.pixel(1 + x, 1 + y), colours[(y / 2) * 2 + x / 2]) << x << "," << y;
  EXPECT_EQ(canvas.pixel(5, 5), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.pixel(0, 0), MemoryCanvas::kUntouched);
}

TEST_F(DisplayTest, DitheredGreyRampKeepsItsMeanLevel) {
  setPaletteDisplay(true);
  const int width = 256, height = 16;
  std::vector<COLORREF> ramp;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ramp.push_back(grey(x));
  auto lines = rgbLines(ramp);
  ASSERT_EQ(WinADisplayImg(24, width, height, lines.data()), 1);
  MemoryCanvas canvas(width, height);
  draw(canvas.dc(), {0, 0, width - 1, height - 1}, 1);

  // Per channel, the whole ramp stays within two levels of the source's mean
  // and each quarter of it within five.
  double total[3] = {};
  for (int quarter = 0; quarter < 4; ++quarter) {
    double sum[3] = {};
    for (int y = 0; y < height; ++y)
      for (int x = quarter * 64; x < quarter * 64 + 64; ++x) {
        COLORREF c = canvas.pixel(x, y);
        ASSERT_TRUE(isCubeColour(c)) << x << "," << y;
        sum[0] += GetRValue(c);
        sum[1] += GetGValue(c);
        sum[2] += GetBValue(c);
      }
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(sum[ch] / (64 * height), quarter * 64 + 31.5, 5.0) << "quarter " << quarter;
      total[ch] += sum[ch];
    }
  }
  for (double t : total) EXPECT_NEAR(t / (width * height), 127.5, 2.0);
}

TEST_F(DisplayTest, GreyImageOnPaletteDisplayIsNotDithered) {
  setPaletteDisplay(true);
  const uint8_t lines[] = {100, 37, 201, 7};
  ASSERT_EQ(WinADisplayImg(8, 2, 2, lines), 1);
  MemoryCanvas canvas(2, 2);
  draw(canvas.dc(), {0, 0, 2, 2}, 1);
  EXPECT_EQ(canvas.pixel(0, 0), grey(100));
  EXPECT_EQ(canvas.pixel(1, 0), grey(37));
  EXPECT_EQ(canvas.pixel(0, 1), grey(201));
  EXPECT_EQ(canvas.pixel(1, 1), grey(7));
}

// Magnified drawing shows the true colours even on a palette display.
TEST_F(DisplayTest, MagnifiedColourImageOnPaletteDisplayIsNotDithered) {
  setPaletteDisplay(true);
  auto lines = rgbLines({RGB(200, 100, 128), RGB(10, 20, 30)});
  ASSERT_EQ(WinADisplayImg(24, 2, 1, lines.data()), 1);
  MemoryCanvas canvas(4, 2);
  draw(canvas.dc(), {0, 0, 4, 2}, 2);
  EXPECT_EQ(canvas.pixel(1, 1), RGB(200, 100, 128));
  EXPECT_EQ(canvas.pixel(2, 0), RGB(10, 20, 30));
}

// The dithered copy lives only while it is drawn: a thousand fitted paints at
// 256 by 256 would otherwise keep some 65 MB.
TEST_F(DisplayTest, DitheringLeavesNoMemoryBehind) {
  setPaletteDisplay(true);
  auto lines = rgbLines(std::vector<COLORREF>(64 * 64, RGB(90, 140, 200)));
  MemoryCanvas canvas(256, 256);
  auto cycle = [&] {
    ASSERT_EQ(WinADisplayImg(24, 64, 64, lines.data()), 1);
    draw(canvas.dc(), {0, 0, 255, 255}, 1);
  };
  for (int i = 0; i < 10; ++i) cycle();
  const SIZE_T before = committedBytes();
  for (int i = 0; i < 1000; ++i) cycle();
  EXPECT_LT(committedBytes(), before + 8 * 1024 * 1024);
}
