// The driver's arithmetic: line selection, page geometry, the pixel mask,
// the gamma map and the calibration formulas.
#include <gtest/gtest.h>

#include "CorrectionTables.h"
#include "KeepLine.h"
#include "ScanGeometry.h"
#include "ScannerController.h"
#include "ToneCurve.h"

namespace {

// Line counters start at 1, as keepLine is called here. A line counts as kept on any nonzero
// answer and is listed once, even where the answer is 2.
std::vector<int> keptOf(uint16_t base, uint16_t dpi, int count) {
  std::vector<int> kept;
  for (int c = 1; c <= count; ++c)
    if (keepLine(base, dpi, static_cast<uint16_t>(c))) kept.push_back(c);
  return kept;
}

// The frame is given as left, top, right, bottom in thousandths of an inch. Fields not named here,
// the status among them, stay zero.
DriverScanParams scanRecord(uint16_t dpi, uint16_t pixelType, uint16_t bits, uint16_t material,
                            uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  DriverScanParams p{};
  p.command = DRV_SCAN;
  p.resolution = dpi;
  p.pixelType = pixelType;
  p.bitsPerSample = bits;
  p.material = material;
  p.areaLeft = left;
  p.areaTop = top;
  p.areaRight = right;
  p.areaBottom = bottom;
  return p;
}

}  // namespace

TEST(KeepLine, SelectsLinesEvenly) {
  // 150 of 200 dpi keeps three lines in four, so six of the first eight.
  EXPECT_EQ(keptOf(200, 150, 8), (std::vector<int>{1, 2, 4, 5, 6, 8}));
  EXPECT_EQ(keptOf(300, 100, 9), (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(keptOf(300, 300, 3), (std::vector<int>{1, 2, 3}));
  // The answer is a count, not a flag: 600 dpi from a 300 dpi base gives 2 for one line.
  EXPECT_EQ(keepLine(300, 600, 1), 2);
  EXPECT_EQ(keptOf(300, 0, 600), std::vector<int>{});
  // Over a long page the kept share is the resolution's share.
  EXPECT_EQ(keptOf(300, 75, 3000).size(), 750u);
}

TEST(ScanGeometry, ModesAndSizesFollowTheResolution) {
  struct Case {
    uint16_t dpi;
    uint8_t mode;
    uint16_t base;
    uint16_t pixels;
    uint16_t lines;
  };
  // A 2 x 3 inch frame at 1, 1 inch.
  const Case cases[] = {
      {100, 1, 100, 200, 300}, {101, 2, 200, 202, 303}, {200, 2, 200, 400, 600},
      {201, 3, 300, 402, 603}, {300, 3, 300, 600, 900}, {600, 3, 300, 600, 1800},
      {0, 1, 100, 0, 0},
  };
  // Pixels follow the requested resolution only up to 300 dpi, lines go on beyond it: at 600 dpi
  // the frame is 2 x 300 = 600 pixels by 3 x 600 = 1800 lines. At 101 dpi the base steps up to
  // 200, yet the size stays 202 x 303.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    ScanGeometry g = ScanGeometry::FromScanRecord(scanRecord(c.dpi, 14, 8, 0, 1000, 1000, 3000, 4000));
    EXPECT_EQ(g.verticalMode, c.mode);
    EXPECT_EQ(g.baseDpi, c.base);
    EXPECT_EQ(g.pixelsPerLine, c.pixels);
    EXPECT_EQ(g.lineCount, c.lines);
    EXPECT_EQ(g.lineBytes, 3u * c.pixels);
    // Motor travel and start pixel are counted at 300 dpi whatever the scan resolution: 3 inches
    // give 900 + 30 = 930, and 1 inch from the left gives 300.
    EXPECT_EQ(g.motorLength, 3000u * 300 / 1000 + 30);
    EXPECT_EQ(g.startPixel, 300);
  }
}

TEST(ScanGeometry, MaterialAndChannels) {
  ScanGeometry slide = ScanGeometry::FromScanRecord(scanRecord(300, 14, 8, 4, 0, 1000, 1000, 2000));
  EXPECT_TRUE(slide.transparencyOffset);
  EXPECT_EQ(slide.startLine, 550);
  ScanGeometry paper = ScanGeometry::FromScanRecord(scanRecord(300, 14, 8, 0, 0, 1000, 1000, 2000));
  EXPECT_EQ(paper.startLine, 300);
  // Colour needs 8 bits or more; otherwise one byte a pixel.
  ScanGeometry fourBit = ScanGeometry::FromScanRecord(scanRecord(300, 14, 4, 0, 0, 0, 1000, 1000));
  EXPECT_FALSE(fourBit.colour());
  EXPECT_EQ(fourBit.lineBytes, 300u);
  ScanGeometry grey = ScanGeometry::FromScanRecord(scanRecord(300, 1, 8, 0, 0, 0, 1000, 1000));
  EXPECT_EQ(grey.colourMode, COLOUR_MODE_GREY);
}

TEST(ScanGeometry, ReversedFrameIsEmpty) {
  // Both differences are negative here. They must come out as 0, since 1000 - 2000 kept in 16
  // unsigned bits would be 64536.
  ScanGeometry g = ScanGeometry::FromScanRecord(scanRecord(300, 14, 8, 0, 2000, 3000, 1000, 1000));
  EXPECT_EQ(g.pixelsPerLine, 0);
  EXPECT_EQ(g.lineCount, 0);
}

TEST(PixelMask, ThinsTheSensorFromTheStartPixel) {
  struct Case {
    uint16_t start, count, dpi;
  };
  // The count is of kept pixels, not of sensor pixels spanned: 100 pixels at 100 dpi from 150
  // reach as far as 447. At 600 dpi each kept pixel still has a single mark.
  const Case cases[] = {{0, 2550, 300}, {300, 600, 300}, {150, 100, 100}, {10, 30, 150}, {0, 100, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.count << " " << c.dpi);
    PixelMaskTable mask;
    mask.Build(c.start, c.count, c.dpi);
    int ones = 0, first = -1;
    for (int j = 0; j < 2550; ++j) {
      if (mask.bytes[j]) {
        if (first < 0) first = j;
        ++ones;
      }
    }
    EXPECT_EQ(ones, c.count);
    EXPECT_EQ(first, c.start);
  }
  PixelMaskTable third;
  third.Build(0, 4, 100);
  EXPECT_EQ(std::vector<uint8_t>(third.bytes.begin(), third.bytes.begin() + 12),
            (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
  // Nothing beyond the table is written, and 0 dpi keeps nothing.
  PixelMaskTable edge;
  // 2500 + 200 passes the end of the table, so only the 50 entries up to 2549 can be marked.
  edge.Build(2500, 200, 300);
  EXPECT_EQ(edge.bytes.size(), 2550u);
  EXPECT_EQ(edge.bytes[2549], 1);
  // The same table is built again, so this also checks that Build clears the earlier marks.
  edge.Build(0, 100, 0);
  EXPECT_EQ(std::count(edge.bytes.begin(), edge.bytes.end(), 1), 0);
}

TEST(CalibrationMaps, GammaAndLinearMaps) {
  ToneCurve curve;
  for (auto& ch : curve.channel) ch = ToneCurve::Channel{0, 1023, 1.6f};
  const std::vector<uint16_t> values = curve.Compute(0);
  const std::pair<int, int> telling[] = {{0, 0},     {1, 3},     {64, 45},   {256, 107},
                                         {512, 165}, {768, 213}, {1023, 255}};
  // The curve's values have 10 bits and the shift leaves the top 8. Entry 512 is 1023 x (512 /
  // 1023)^(1 / 1.6), about 663, and 663 >> 2 is 165.
  for (auto [index, byte] : telling) EXPECT_EQ(values[index] >> 2, byte) << index;
  EXPECT_EQ(darkMap(100), 100);
  // Dark values above a byte's range are held at 255, not wrapped.
  EXPECT_EQ(darkMap(700), 255);
  EXPECT_EQ(whiteMap(511), 0);
  EXPECT_EQ(whiteMap(1023), 255);
}

TEST(CalibrationMaps, GainFractionAndFrontEndGain) {
  // H is 510 - 8 + 513 = 1015, and (1024 - 1015) / 1015 of 65536 is 581, or 0x0245.
  EXPECT_EQ(gainFraction(255, 8), 0x0245);
  // H = 2W - O + 513 at or below 512: the gain saturates.
  EXPECT_EQ(gainFraction(0, 8), 0xFFFF);
  // H is 6 - 255 + 513 = 264, so a large offset saturates the gain as a dark white value does.
  EXPECT_EQ(gainFraction(3, 255), 0xFFFF);
  EXPECT_EQ(frontEndGainIndex(128), 9);
  EXPECT_EQ(frontEndGainIndex(255), 0);
  // The index rises as the brightness falls, and a brightness of 0 still gives a bounded index.
  EXPECT_EQ(frontEndGainIndex(0), 20);
}
