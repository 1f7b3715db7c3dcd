// Line geometry, the line stream protocol and sheet rows under the sensor.
#include "DeviceTestSupport.h"

#include <wincodec.h>

#include <algorithm>

using namespace kesttest;

using LineTest = DeviceTest;

// A line holds one byte per masked pixel and selected channel: 1275 pixels with select 15 give
// 3825 bytes, while 8, 9 and 10 select a single channel. The mask with start 2549 checks the last
// pixel alone.
TEST_F(LineTest, LengthFollowsMaskAndChannelSelect) {
  const struct {
    uint8_t channels;
    uint32_t start, count, every, bytes;
  } cases[] = {{15, 0, 2550, 1, 7650}, {8, 0, 2550, 1, 2550},   {15, 0, 1275, 2, 3825},
               {9, 100, 800, 3, 800},  {10, 2549, 1, 1, 1},     {15, 2000, 550, 1, 1650}};
  for (const auto& c : cases) {
    port.uploadMask(c.start, c.count, c.every);
    port.startLines(c.channels, 30);
    std::vector<uint8_t> line(8000);
    ASSERT_TRUE(port.waitLine());
    EXPECT_EQ(c.bytes, port.readBlock(138, line.data(), c.bytes));
    // Taking exactly the expected bytes must land on the gap between two lines.
    EXPECT_EQ(0x01, port.read(75) & 0x01) << "channels " << int(c.channels) << ": one line read";
    port.stop();
  }
}

TEST_F(LineTest, ColourPixelsComeInChannelOrderAndSingleChannelIsChannel2) {
  // A sheet whose red, green and blue differ: 60, 120, 240.
  std::vector<uint8_t> sheet(2550 * 400 * 3);
  for (size_t i = 0; i < sheet.size(); i += 3) {
    sheet[i] = 60;
    sheet[i + 1] = 120;
    sheet[i + 2] = 240;
  }
  ASSERT_TRUE(KestLoadSheetPixels(sheet.data(), 2550, 400, 300));
  port.positionSheet(100);  // row 70 under the sensor
  port.startLines(15, 40);
  std::vector<uint8_t> colour = port.readLine(7650);
  ASSERT_EQ(7650u, colour.size());
  const uint8_t* centre = &colour[3 * 1275];
  EXPECT_LT(centre[0], centre[1]);
  EXPECT_LT(centre[1], centre[2]);
  // The select changes while the move is still running, and the very next line already has one
  // byte per pixel.
  port.selectChannels(8);
  std::vector<uint8_t> grey = port.readLine(2550);
  ASSERT_EQ(2550u, grey.size());
  // Pixel 1275 of the single channel is compared with the middle byte of the same pixel in the
  // colour line.
  EXPECT_NEAR(centre[1], grey[1275], 2);
}

// The scan is started by hand because startLines would drain the run that is being counted here.
TEST_F(LineTest, StreamStartsWithAShortRunThenOneEmptyLookPerLine) {
  port.setBits(67, 0x10);
  port.selectChannels(15);
  port.startScan(30);
  int run = 0;
  uint8_t byte;
  while (!(port.read(75) & 0x01)) run += port.readBlock(138, &byte, 1);
  EXPECT_GT(run, 0);
  EXPECT_LE(run, 64);
  EXPECT_EQ(0, port.read(75) & 0x01) << "the next line is ready after one empty look";
  std::vector<uint8_t> lines(3 * 7650);
  // One request spans three lines with no look at the status in between.
  EXPECT_EQ(3u * 7650, port.readBlock(138, lines.data(), 3 * 7650)) << "lines on demand";
  // The first look after a line reads empty and the second reads ready; waitLine depends on this
  // alternation.
  EXPECT_EQ(0x01, port.read(75) & 0x01);
  EXPECT_EQ(0x00, port.read(75) & 0x01);

  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  // With the fault set the ready look never comes, the case in which waitLine returns false.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(0x01, port.read(75) & 0x01);
}

TEST_F(LineTest, LampOffGivesDarkDataOnly) {
  ASSERT_TRUE(KestLoadSheetPixels(solidSheet(2550, 400, 255).data(), 2550, 400, 300));
  port.positionSheet(100);
  port.startLines(15, 40);
  port.lamp(false);
  // The same leftover line is the reason measure drops its first one.
  port.readLine(7650);  // clocked out before the lamp went off
  std::vector<uint8_t> line = port.readLine(7650);
  ASSERT_EQ(7650u, line.size());
  // Dark 20..40 through the power-up map (i / 4).
  EXPECT_GE(*std::min_element(line.begin(), line.end()), 5);
  EXPECT_LE(*std::max_element(line.begin(), line.end()), 10);
}

TEST_F(LineTest, LoadedPngRowsArriveWhereTheDriverLooks) {
  // 1 x 2 in at 300 dpi: black from row 100 to 199, white elsewhere.
  const uint32_t width = 300, height = 600;
  std::vector<uint8_t> rgb = solidSheet(width, height, 255);
  std::fill(rgb.begin() + 100 * width * 3, rgb.begin() + 200 * width * 3, 0);
  std::string path = tempPath("rows.png");
  writePng(path, rgb, width, height, 300);
  // The resolution argument is 0, and the rows still have to land at the 300 dpi stored in the
  // file.
  ASSERT_TRUE(KestLoadSheetFile(path.c_str(), 0)) << KestLastError();
  DeleteFileA(path.c_str());

  // The driver's page start: feed 20 then startLine, 30 lines discarded.
  const int startLine = 90;
  // Positioning by 90 puts row 60 under the sensor, so after the 30 discarded lines the loop
  // starts at row 90.
  port.positionSheet(startLine);
  port.startLines(8, 200);
  for (int i = 0; i < 30; ++i) port.readLine(2550);
  // Rows 90 to 219 take in both edges of the black block, at 100 and 200, so a shift by a single
  // row fails. Together with the discarded lines this uses 160 of the 200 steps.
  for (int row = startLine; row < 220; ++row) {
    std::vector<uint8_t> line = port.readLine(2550);
    ASSERT_EQ(2550u, line.size());
    bool black = row >= 100 && row < 200;
    // Column 150 is the middle of the 300 pixel wide sheet; column 400 lies outside it.
    EXPECT_EQ(black, line[150] < 60) << "row " << row << " value " << int(line[150]);
    EXPECT_GT(line[400], 150) << "beyond the sheet's right edge: backing";
  }
}

TEST_F(LineTest, PixelSheetsAreScaledTo300Dpi) {
  // 100 dpi: two black rows then two white ones become 6 and 6 rows, each
  // pixel three sensor pixels wide.
  std::vector<uint8_t> rgb = solidSheet(10, 4, 255);
  // Two rows of ten pixels, three bytes each, are black: 60 bytes. Row 1 starts at byte 30, so its
  // pixel 2 starts at byte 36.
  std::fill(rgb.begin(), rgb.begin() + 2 * 10 * 3, 0);
  std::fill(rgb.begin() + 6, rgb.begin() + 9, 255);    // pixel 2 of row 0 white
  std::fill(rgb.begin() + 36, rgb.begin() + 39, 255);  // and of row 1
  ASSERT_TRUE(KestLoadSheetPixels(rgb.data(), 10, 4, 100));
  port.positionSheet(30);  // row 0 under the sensor
  port.startLines(8, 40);
  for (int row = 0; row < 12; ++row) {
    std::vector<uint8_t> line = port.readLine(2550);
    ASSERT_EQ(2550u, line.size());
    EXPECT_EQ(row < 6, line[0] < 60) << "row " << row;
    // Sensor pixels 5 and 9 border the white pixel, which covers 6 to 8. They must stay black in
    // the first six rows, so blending between neighbours would fail.
    EXPECT_EQ(row < 6, line[5] < 60) << "row " << row;
    EXPECT_GT(line[6], 100) << "row " << row;
    EXPECT_GT(line[8], 100) << "row " << row;
    EXPECT_EQ(row < 6, line[9] < 60) << "row " << row;
  }
}

TEST_F(LineTest, DirectReadTakesTheSameStreamWithoutTheLog) {
  port.startLines(15, 30);
  std::vector<uint8_t> first = port.readLine(7650);
  KestClearLog();
  std::vector<uint8_t> direct(2 * 7650);
  // Two lines are taken directly and must continue the stream that readLine began, without adding
  // log entries.
  EXPECT_EQ(2u * 7650, KestDirectRead(direct.data(), 2 * 7650));
  EXPECT_EQ(0u, KestLogCount());
  // The backing is the same on every line.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), direct.begin()));
  // No sheet is loaded, so consecutive lines show the same backing and can be compared byte for
  // byte.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), direct.begin() + 7650));
  std::vector<uint8_t> rest(30 * 7650);
  // A move of 30 steps yields 30 lines. One was read through the port and two directly, so asking
  // for 30 more gives 27.
  EXPECT_EQ(27u * 7650, KestDirectRead(rest.data(), 30 * 7650)) << "only the move's lines";
}

namespace {

// What the sensor sees of sheet row 10 of the sheet in the feeder.
std::vector<uint8_t> scanRow10(ScannerPort& port) {
  port.positionSheet(40);
  port.startLines(15, 20);
  return port.readLine(7650);
}

}  // namespace

// Each picture is scanned twice, once from plain RGB pixels as the reference and once from a file
// in the format under test. Both scans must agree in every sample, so only the decoding can make a
// difference.
TEST_F(LineTest, PicturesOfEveryPixelFormatScanAsTheirColours) {
  // Eight bands of eight pixels, dark to light; each case stores them in
  // its own pixel format and gives the colour each band must show.
  constexpr uint32_t width = 64, height = 20;
  const uint8_t level[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  struct Rgb {
    uint8_t r, g, b;
  };
  // put must not capture anything, since it is a plain function pointer; that is why the levels
  // arrive as a parameter. rowBytes is the packed row length without padding.
  struct Case {
    const char* name;
    GUID container, format;
    uint32_t rowBytes;
    // Writes band b's pixel x into the row and gives the colour it shows.
    Rgb (*put)(uint8_t* row, uint32_t x, int b, const uint8_t* level);
    std::vector<uint32_t> palette = {};
  };
  std::vector<uint32_t> greyPalette, colourPalette;
  for (int b = 0; b < 8; ++b) {
    // Multiplying by 0x010101 repeats the level in red, green and blue: 36 becomes 0x242424.
    greyPalette.push_back(0xFF000000u | level[b] * 0x010101u);
    colourPalette.push_back(0xFF000000u | level[b] << 16 | (255 - level[b]) << 8 | 0x80);
  }
  const Case cases[] = {
      {"grey PNG, 8 bits", GUID_ContainerFormatPng, GUID_WICPixelFormat8bppGray, width,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         row[x] = level[b];
         return Rgb{level[b], level[b], level[b]};
       }},
      {"grey TIFF, 8 bits", GUID_ContainerFormatTiff, GUID_WICPixelFormat8bppGray, width,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         row[x] = level[b];
         return Rgb{level[b], level[b], level[b]};
       }},
      {"grey PNG, 16 bits", GUID_ContainerFormatPng, GUID_WICPixelFormat16bppGray, width * 2,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         // Equal bytes make the sample level * 257, the exact 16-bit form of the 8-bit level, and
         // byte order does not matter.
         row[x * 2] = row[x * 2 + 1] = level[b];
         return Rgb{level[b], level[b], level[b]};
       }},
      {"black and white PNG", GUID_ContainerFormatPng, GUID_WICPixelFormatBlackWhite, width / 8,
       [](uint8_t* row, uint32_t x, int b, const uint8_t*) {
         const uint8_t v = b % 2 ? 255 : 0;
         // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
         if (v) row[x / 8] |= 0x80 >> (x % 8);
         return Rgb{v, v, v};
       }},
      {"palette PNG, 8 bits", GUID_ContainerFormatPng, GUID_WICPixelFormat8bppIndexed, width,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         row[x] = static_cast<uint8_t>(b);
         return Rgb{level[b], static_cast<uint8_t>(255 - level[b]), 0x80};
       },
       colourPalette},
      {"palette BMP, 4 bits", GUID_ContainerFormatBmp, GUID_WICPixelFormat4bppIndexed, width / 2,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         // Two pixels share a byte, the left one in the high half. The OR relies on rows starting
         // at zero.
         row[x / 2] |= x % 2 ? b : b << 4;
         return Rgb{level[b], level[b], level[b]};
       },
       greyPalette},
      {"palette PNG, 1 bit", GUID_ContainerFormatPng, GUID_WICPixelFormat1bppIndexed, width / 8,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         // Odd bands use palette entry 1 and even bands entry 0, so only the first two colours
         // appear.
         if (b % 2) row[x / 8] |= 0x80 >> (x % 8);
         return Rgb{level[b % 2], static_cast<uint8_t>(255 - level[b % 2]), 0x80};
       },
       {colourPalette[0], colourPalette[1]}},
      {"colour PNG, 16 bits a sample", GUID_ContainerFormatPng, GUID_WICPixelFormat48bppRGB,
       width * 6,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         uint8_t* p = row + x * 6;
         p[0] = p[1] = level[b];
         // Green falls as red rises and blue stays fixed, so swapped channels would show.
         p[2] = p[3] = static_cast<uint8_t>(255 - level[b]);
         p[4] = p[5] = 0x80;
         return Rgb{level[b], static_cast<uint8_t>(255 - level[b]), 0x80};
       }},
      // Opaque bands show their grey, transparent ones the white paper, and
      // half transparent ones lie half way: 109 at alpha 128 over white is
      // 109 * 128 / 255 + 255 * 127 / 255 = 181.7, 73 gives 163.6.
      {"PNG with alpha", GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGRA, width * 4,
       [](uint8_t* row, uint32_t x, int b, const uint8_t*) {
         static const struct {
           uint8_t grey, alpha, shown;
         } bands[8] = {{255, 255, 255}, {219, 255, 219}, {182, 255, 182}, {146, 255, 146},
                       {109, 128, 182}, {73, 128, 164},  {36, 0, 255},    {0, 0, 255}};
         uint8_t* p = row + x * 4;
         // The transparent bands hold dark greys of 36 and 0 but must show 255, so ignoring alpha
         // would fail.
         p[0] = p[1] = p[2] = bands[b].grey;
         p[3] = bands[b].alpha;
         return Rgb{bands[b].shown, bands[b].shown, bands[b].shown};
       }},
      {"PNG with alpha, 16 bits a sample", GUID_ContainerFormatPng, GUID_WICPixelFormat64bppRGBA,
       width * 8,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         uint8_t* p = row + x * 8;
         // The levels run from light to dark here, which leaves the two darkest, 36 and 0, in the
         // transparent bands that must come out white.
         for (int i = 0; i < 6; ++i) p[i] = level[7 - b];
         p[6] = p[7] = b < 6 ? 255 : 0;
         const uint8_t v = b < 6 ? level[7 - b] : 255;
         return Rgb{v, v, v};
       }},
      {"colour PNG, 8 bits a sample", GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR,
       width * 3,
       [](uint8_t* row, uint32_t x, int b, const uint8_t* level) {
         uint8_t* p = row + x * 3;
         p[0] = 0x80;
         p[1] = static_cast<uint8_t>(255 - level[b]);
         p[2] = level[b];
         return Rgb{level[b], static_cast<uint8_t>(255 - level[b]), 0x80};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rows(size_t(c.rowBytes) * height, 0);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const Rgb shown = c.put(&rows[size_t(y) * c.rowBytes], x, static_cast<int>(x / 8), level);
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = shown.r;
        p[1] = shown.g;
        p[2] = shown.b;
      }
    const std::string path = tempPath("picture");
    writePicture(path, c.container, c.format, rows, width, height, 300, c.palette);
    // Empties the feeder and restores the power-up settings, so the reference and the file are
    // scanned from the same starting state.
    KestReset();
    ASSERT_TRUE(KestLoadSheetPixels(rgb.data(), width, height, 300)) << KestLastError();
    const std::vector<uint8_t> expected = scanRow10(port);
    KestReset();
    const BOOL loaded = KestLoadSheetFile(path.c_str(), 300);
    // Deleted before the assertion, so a failed load does not leave the file behind.
    DeleteFileA(path.c_str());
    ASSERT_TRUE(loaded) << KestLastError();
    const std::vector<uint8_t> scanned = scanRow10(port);
    ASSERT_EQ(expected.size(), scanned.size());
    for (uint32_t x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(int(expected[x * 3 + k]), int(scanned[x * 3 + k])) << "pixel " << x << " channel " << k;
    // The wedge's levels come through in their order.
    if (c.format == GUID_WICPixelFormat8bppGray) {
      for (int b = 1; b < 8; ++b) EXPECT_LT(scanned[(b * 8 - 4) * 3 + 1], scanned[(b * 8 + 4) * 3 + 1]) << b;
    }
  }
}
