// Pages through the exports: geometry, read accounting, the calibration
// that flattens the sensor's uneven light, and the bounded waits.
#include <algorithm>
#include <cstdio>

#include "DriverFixture.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixelAt(const std::vector<uint8_t>& page, const DriverScanParams& s, int x, int y) {
  const uint8_t* p = &page[(size_t(y) * s.pixelsPerLine + x) * 3];
  return {p[0], p[1], p[2]};
}

bool closeTo(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Block uploads of one page, in order, as the ports they went to.
std::vector<int> uploadPorts() {
  std::vector<int> ports;
  for (DWORD i = 0; i < KestLogCount(); ++i) {
    KestLogEntry e{};
    KestGetLogEntry(i, &e, nullptr, 0);
    // Block writes to port 139 are left out, so the expected lists need not count them.
    if (e.kind == KEST_LOG_BLOCK_WRITE && e.reg != 139) ports.push_back(e.reg);
  }
  return ports;
}

}  // namespace

TEST_F(DriverTest, ReadAccountingAcrossCalls) {
  ASSERT_EQ(init(), 0);
  loadSheet(8.5, 4, 255, 255, 255);
  DriverScanParams s = scan(150, true, 1000, 1000, 3000, 2000);
  ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
  // The frame is given in thousandths of an inch: 2000 wide and 1000 long at 150 dpi make 300
  // pixels and 150 lines.
  EXPECT_EQ(s.pixelsPerLine, 300);
  EXPECT_EQ(s.lineCount, 150);

  // A colour line takes 300 * 3 = 900 bytes. There is room for 200 lines though the page has 150,
  // so the 0xEE filling behind the page shows whether a read wrote too far.
  std::vector<uint8_t> buffer(200 * 900, 0xEE);
  DriverReadParams r{};
  r.command = DRV_READ;
  r.buffer = buffer.data();
  r.linesRequested = 0;
  call("TarvDrvReadImage", &r);
  EXPECT_EQ(r.linesDelivered, 0);
  EXPECT_EQ(r.status, DRV_STATUS_LINES_REMAIN);
  EXPECT_EQ(buffer[0], 0xEE) << "a read of no lines writes nothing";

  r.linesRequested = 100;
  call("TarvDrvReadImage", &r);
  EXPECT_EQ(r.linesDelivered, 100);
  EXPECT_EQ(r.linesRemaining, 50);
  EXPECT_EQ(r.status, DRV_STATUS_LINES_REMAIN);
  EXPECT_EQ(r.buffer, buffer.data() + 100 * 900);

  // This read asks for more than the 50 lines left and must get just those. The buffer pointer is
  // not set again, because the previous call moved it past the lines it delivered.
  r.linesRequested = 100;
  call("TarvDrvReadImage", &r);
  EXPECT_EQ(r.linesDelivered, 50);
  EXPECT_EQ(r.linesRemaining, 0);
  EXPECT_EQ(r.status, DRV_STATUS_PAGE_DONE);
  EXPECT_EQ(buffer[150 * 900], 0xEE) << "nothing beyond the page";
  endScan();
}

// Both patches lie away from the sheet's centre lines, so a mirrored or upside-down page has white
// where they are sampled: mirrored, the red one would span 6.5 to 7.5 inches across instead of 1
// to 2.
TEST_F(DriverTest, PageComesOutUprightAndUnmirrored) {
  ASSERT_EQ(init(), 0);
  // Red near the top left, blue near the bottom right of a white sheet.
  const std::vector<Patch> patches = {{1, 1, 2, 2, 220, 30, 30}, {6, 8, 7, 9, 30, 30, 220}};
  for (uint16_t dpi : {100, 150, 300}) {
    SCOPED_TRACE(dpi);
    loadSheet(8.5, 11, 255, 255, 255, patches);
    DriverScanParams s = scan(dpi, true, 0, 0, 8500, 11000);
    ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
    int16_t status = 0;
    std::vector<uint8_t> page = readPage(s, 64, &status);
    ASSERT_EQ(status, DRV_STATUS_PAGE_DONE);
    ASSERT_EQ(page.size(), size_t(s.pixelsPerLine) * s.lineCount * 3);
    const int d = dpi;
    const Rgb red = pixelAt(page, s, d * 3 / 2, d * 3 / 2);
    const Rgb blue = pixelAt(page, s, d * 13 / 2, d * 17 / 2);
    const Rgb paper = pixelAt(page, s, d * 4, d * 5);
    EXPECT_GT(red.r, red.g + 100);
    EXPECT_GT(red.r, red.b + 100);
    EXPECT_GT(blue.b, blue.r + 100);
    EXPECT_GT(blue.b, blue.g + 100);
    EXPECT_TRUE(closeTo(paper, {255, 255, 255}, 25)) << paper.r << " " << paper.g << " " << paper.b;
    // The patches' edges land within a line or two of where they are.
    EXPECT_GT(pixelAt(page, s, d + 2, d + 2).r, pixelAt(page, s, d + 2, d + 2).g + 100);
    // Three pixels outside the corner must already be paper, while two inside are still red, which
    // pins both edges at each resolution.
    EXPECT_TRUE(closeTo(pixelAt(page, s, d - 3, d - 3), paper, 25));
  }
  endScan();
}

TEST_F(DriverTest, GreyPageDeliversOneChannel) {
  ASSERT_EQ(init(), 0);
  loadSheet(8.5, 2, 255, 255, 255, {{0.5, 0.5, 1.5, 1.5, 0, 0, 0}});
  DriverScanParams s = scan(200, false, 0, 0, 2000, 2000);
  ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
  EXPECT_EQ(s.pixelsPerLine, 400);
  int16_t status = 0;
  std::vector<uint8_t> page = readPage(s, 50, &status);
  ASSERT_EQ(status, DRV_STATUS_PAGE_DONE);
  ASSERT_EQ(page.size(), 400u * 400);
  // One byte a pixel makes the index line * 400 + pixel. Position 200 is 1 inch in, the middle of
  // the square; 350 is 1.75 inches, past its edge at 1.5.
  EXPECT_LT(page[200 * 400 + 200], 40);   // the black square
  EXPECT_GT(page[350 * 400 + 350], 220);  // paper
}

// The check is on the spread within a line, not on the level reached. White alone could look flat
// because its values are cut off at 255; the half-level sheet leaves room for unevenness to show
// in both directions.
TEST_F(DriverTest, CalibrationFlattensTheSensorsUnevenLight) {
  ASSERT_EQ(init(), 0);
  for (uint8_t level : {255, 128}) {
    // Without the cast the level would be printed as a character.
    SCOPED_TRACE(int(level));
    loadSheet(8.5, 1, level, level, level);
    DriverScanParams s = scan(300, true, 0, 200, 8500, 700);
    ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
    int16_t status = 0;
    std::vector<uint8_t> page = readPage(s, 100, &status);
    ASSERT_EQ(status, DRV_STATUS_PAGE_DONE);
    for (int c = 0; c < 3; ++c) {
      int lo = 255, hi = 0;
      for (int x = 0; x < s.pixelsPerLine; ++x) {
        const int v = page[(size_t(60) * s.pixelsPerLine + x) * 3 + c];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      EXPECT_LE(hi - lo, 4) << "channel " << c << " spreads " << lo << ".." << hi;
      std::printf("sheet level %d, channel %d: calibrated line spreads %d..%d\n", level, c, lo, hi);
    }
  }
}

TEST_F(DriverTest, EveryPageIsCalibratedAtItsFirstRead) {
  ASSERT_EQ(init(), 0);
  const std::vector<int> perPage = {
      137, 131, 129,                 // white balance: tables reset
      137, 131, 129, 133, 133, 133,  // dark: reset, dark map
      137, 131, 129, 133, 133, 133,  // white: reset, white map
      131, 129,                      // offsets, gains
      137, 133, 133, 133,            // the page's mask and gamma map
  };
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    loadSheet(8.5, 2, 255, 255, 255);
    DriverScanParams s = scan(100, true, 0, 0, 1000, 500);
    ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
    // Cleared after the set-up and before the read, so the log proves that the calibration runs
    // within the read. The second page must give the same 21 uploads, so nothing is carried over
    // from the first.
    KestClearLog();
    int16_t status = 0;
    readPage(s, 100, &status);
    ASSERT_EQ(status, DRV_STATUS_PAGE_DONE);
    EXPECT_EQ(uploadPorts(), perPage);
    // The page's last three uploads are the gamma map, the same for every channel.
    std::vector<std::vector<uint8_t>> lookups;
    for (DWORD i = 0; i < KestLogCount(); ++i) {
      KestLogEntry e{};
      std::vector<uint8_t> data(1024);
      KestGetLogEntry(i, &e, data.data(), 1024);
      if (e.kind == KEST_LOG_BLOCK_WRITE && e.reg == 133) lookups.push_back(data);
    }
    // The subtraction below is unsigned: with fewer than three uploads it would wrap round to a
    // huge index.
    ASSERT_GE(lookups.size(), 3u);
    for (size_t t = lookups.size() - 3; t < lookups.size(); ++t) {
      const std::vector<uint8_t>& table = lookups[t];
      // The sampled entries fit 255 * (i / 1023) ^ (1 / 1.6): entry 512 comes to about 165.4 and
      // is held as 165.
      EXPECT_EQ(table[0], 0);
      EXPECT_EQ(table[1], 3);
      EXPECT_EQ(table[64], 45);
      EXPECT_EQ(table[256], 107);
      EXPECT_EQ(table[512], 165);
      EXPECT_EQ(table[768], 213);
      EXPECT_EQ(table[1023], 255);
    }
  }
}

// Resolution 0 is no error: the set-up reports ready with an empty page, and reading it must end
// as a finished page.
TEST_F(DriverTest, ResolutionZeroDeliversNothing) {
  ASSERT_EQ(init(), 0);
  loadSheet(8.5, 2, 255, 255, 255);
  DriverScanParams s = scan(0, true, 0, 0, 8500, 2000);
  EXPECT_EQ(s.status, DRV_STATUS_SCAN_READY);
  EXPECT_EQ(s.pixelsPerLine, 0);
  EXPECT_EQ(s.lineCount, 0);
  int16_t status = 0;
  EXPECT_TRUE(readPage(s, 10, &status).empty());
  EXPECT_EQ(status, DRV_STATUS_PAGE_DONE);
}

TEST_F(DriverTest, WaitsAreBounded) {
  ASSERT_EQ(init(), 0);
  // No sheet: the scan set-up gives up with "no paper".
  DriverScanParams s = scan(100, true, 0, 0, 1000, 1000);
  EXPECT_EQ(s.status, -28);

  // No line data, and a move that never completes: "no response".
  for (DWORD fault : {KEST_FAULT_NO_LINE_DATA, KEST_FAULT_MOVE_STUCK}) {
    SCOPED_TRACE(fault);
    setDriverTimeouts(300, 500);
    ASSERT_EQ(init(), 0);
    loadSheet(8.5, 2, 255, 255, 255);
    s = scan(100, true, 0, 0, 1000, 1000);
    ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
    // The fault is set only once the set-up has succeeded, so the failure has to come from the
    // wait inside the read.
    KestSetFaults(fault);
    int16_t status = 0;
    readPage(s, 50, &status);
    EXPECT_EQ(status, -1000);
    KestSetFaults(0);
    KestEmptyFeeder();
  }
}

TEST_F(DriverTest, APageAbandonedHalfWayDoesNotSpoilTheNext) {
  ASSERT_EQ(init(), 0);
  loadSheet(8.5, 3, 255, 255, 255);
  DriverScanParams s = scan(100, true, 0, 0, 1000, 2000);
  DriverReadParams r{};
  std::vector<uint8_t> buffer(300 * 100);
  r.command = DRV_READ;
  r.buffer = buffer.data();
  r.linesRequested = 50;
  call("TarvDrvReadImage", &r);
  ASSERT_EQ(r.status, DRV_STATUS_LINES_REMAIN);
  // The user pressed Esc; the next scan starts over on a fresh page.
  endScan();
  KestEmptyFeeder();
  // The second sheet is black because the first was white: lines left over from the abandoned page
  // would show as bright pixels.
  loadSheet(8.5, 3, 0, 0, 0);
  s = scan(100, true, 0, 0, 1000, 2000);
  ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
  int16_t status = 0;
  std::vector<uint8_t> page = readPage(s, 50, &status);
  EXPECT_EQ(status, DRV_STATUS_PAGE_DONE);
  ASSERT_EQ(page.size(), 200u * 300);
  EXPECT_LT(page[150 * 300 + 150], 40);
}
