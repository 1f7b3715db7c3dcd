// The sensor model against the driver's calibration arithmetic: uneven raw
// lines become flat once white balance, shading tables and the gamma map
// are in place.
#include "DeviceTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace kesttest;

namespace {

// Keeps raw levels up to 255 at full step and clips the rest, so a dark level of 30 reads back as
// 30 instead of the 7 a divide-by-4 map would give.
std::vector<uint8_t> darkMap() {
  std::vector<uint8_t> map(1024);
  for (int i = 0; i < 1024; ++i) map[i] = static_cast<uint8_t>(std::min(i, 255));
  return map;
}

// Spreads the upper half of the 10-bit range over a byte: 512 gives 0, 1023 gives 255. A reading w
// therefore stands for the raw pair 2w + 512 and 2w + 513, which calibrateShading relies on when
// it converts back.
std::vector<uint8_t> whiteMap() {
  std::vector<uint8_t> map(1024);
  for (int i = 0; i < 1024; ++i) map[i] = static_cast<uint8_t>(i >= 512 ? (i - 512) / 2 : 0);
  return map;
}

// The curve is computed on the 10-bit scale and cut to a byte last: 512 becomes 663, stored as
// 165.
std::vector<uint8_t> gammaMap() {
  std::vector<uint8_t> map(1024);
  for (int i = 0; i < 1024; ++i) {
    float v = static_cast<float>(1023.0 * std::pow(i / 1023.0, 1 / 1.6));
    int n = static_cast<int>(v);
    map[i] = static_cast<uint8_t>(std::clamp(n, 0, 1023) >> 2);
  }
  return map;
}

// Channels count from 1, two registers each with the low byte first, so channel 2 is 86 and 87.
uint16_t exposure(ScannerPort& port, int channel) {
  return port.read(84 + 2 * (channel - 1)) | (port.read(85 + 2 * (channel - 1)) << 8);
}

// The driver's table reset: full mask, zero offset and gain.
void resetTables(ScannerPort& port) {
  port.setVerticalMode(3);
  port.uploadMask(0, 2550);
  port.selectChannels(15);
  // One offset byte for each of the 3 x 2550 samples; the gains below take two bytes each.
  port.upload(131, 0x02, std::vector<uint8_t>(7650, 0));
  port.upload(129, 0x01, std::vector<uint8_t>(15300, 0));
}

void prepareMeasurement(ScannerPort& port) {
  port.selectChannels(15);
  port.setBits(67, 0x10);
  port.setBits(68, 0x01);
}

void balanceWhite(ScannerPort& port) {
  port.setGainIndex(0);
  port.stop();
  port.lamp(true);
  resetTables(port);
  prepareMeasurement(port);
  port.setAllExposures(3600);
  std::vector<int> line = port.measure(15, 5);
  port.stop();
  long sum[3] = {0, 0, 0};
  // 25 bins of 100 pixels; the first 50 pixels are left out, so pixel 2549 falls into bin 24.
  int bins[25][3] = {};
  for (int p = 0; p < 2550; ++p)
    for (int c = 0; c < 3; ++c) {
      sum[c] += line[p * 3 + c];
      if (p >= 50) bins[(p - 50) / 100][c] += line[p * 3 + c];
    }
  unsigned a[3];
  for (int c = 0; c < 3; ++c) a[c] = static_cast<unsigned>(sum[c] / 2550);
  // On a tie the middle channel wins, then the first.
  int winner = (a[1] >= a[0] && a[1] >= a[2]) ? 1 : (a[0] >= a[1] && a[0] >= a[2]) ? 0 : 2;
  uint32_t e = exposure(port, winner + 1);
  // The brightest channel keeps its exposure and the others are lengthened to match it: with 3600
  // and means of 230 and 200, the weaker channel gets 3600 * 230 / 200 = 4140.
  for (int c = 0; c < 3; ++c)
    if (c != winner) port.setExposure(c + 1, static_cast<uint16_t>(e * a[winner] / a[c]));
  int m = 0;
  for (auto& bin : bins) m = std::max(m, bin[winner] / 100);
  // The brightest bin of the winning channel sets one gain for all channels: a mean of 204 gives
  // 20 - 20 / 1.25 = 4, and 255 gives 0.
  int gain = static_cast<int>(20.0 - 20.0 / (255.0 / m));
  port.setGainIndex(static_cast<uint8_t>(gain));
}

// Measures dark and white lines with neutral tables, each through a map that resolves its part of
// the range, and only then loads the offsets and gains derived from them. Run balanceWhite first,
// because exposure and gain index shape both measurements.
void calibrateShading(ScannerPort& port) {
  port.setVerticalMode(3);
  resetTables(port);
  port.uploadLookup(15, darkMap());
  prepareMeasurement(port);
  std::vector<int> dark = port.measure(15, 5, true);
  std::vector<uint8_t> offsets(7650);
  for (int i = 0; i < 7650; ++i) offsets[i] = static_cast<uint8_t>(dark[i] + 8);
  port.stop();
  port.lamp(true);
  resetTables(port);
  port.uploadLookup(15, whiteMap());
  prepareMeasurement(port);
  std::vector<int> white = port.measure(20, 10);
  std::vector<uint8_t> gains(15300);
  for (int i = 0; i < 7650; ++i) {
    // The white reading goes back to the 10-bit scale and loses its offset. Offsets are bytes, so
    // h stays within 258 and 1023, and j below is always positive.
    int h = 2 * white[i] - offsets[i] + 513;
    double j = 1024.0 / h - 1;
    // The gain is the fraction above 1 in 1/65536 steps, low byte first in the table. For white
    // 180 and offset 30, h is 843, j is 0.2147 and g is 14071; an h of 512 or less saturates.
    uint16_t g = j >= 1 ? 0xFFFF : static_cast<uint16_t>(j * 65536.0);
    gains[i * 2] = g & 0xFF;
    gains[i * 2 + 1] = g >> 8;
  }
  port.stop();
  port.selectChannels(15);
  port.upload(131, 0x02, offsets);
  port.stop();
  port.upload(129, 0x01, gains);
  // Replaces the measuring map channel by channel and leaves channel 10 selected, so a colour scan
  // has to select 15 again.
  for (uint8_t nibble : {8, 9, 10}) port.uploadLookup(nibble, gammaMap());
}

// Mean of lines over the page's rows 100..119 after the driver's page start.
std::vector<int> scanRows(ScannerPort& port) {
  port.positionSheet(100);
  port.setExposure(1, exposure(port, 1) - 250);
  port.setExposure(2, exposure(port, 2) - 400);
  port.setExposure(3, exposure(port, 3) - 400);
  port.selectChannels(15);
  port.startScan(100);
  port.drain();
  // Positioning by 100 steps puts row 70 under the sensor; these 30 lines bring it to row 100.
  for (int i = 0; i < 30; ++i) port.readLine(7650);
  std::vector<int> sum(7650);
  for (int k = 0; k < 20; ++k) {
    std::vector<uint8_t> line = port.readLine(7650);
    EXPECT_EQ(7650u, line.size());
    for (size_t i = 0; i < line.size(); ++i) sum[i] += line[i];
  }
  port.stop();
  for (int& v : sum) v /= 20;
  return sum;
}

struct Spread {
  int low = 255, high = 0;
};

// The channel counts from 0 here, unlike in the exposure calls.
Spread spread(const std::vector<int>& line, int channel) {
  Spread s;
  for (int p = 0; p < 2550; ++p) {
    s.low = std::min(s.low, line[p * 3 + channel]);
    s.high = std::max(s.high, line[p * 3 + channel]);
  }
  return s;
}

}  // namespace

using CalibrationTest = DeviceTest;

TEST_F(CalibrationTest, RawWhiteFallsOffTowardsTheEnds) {
  ASSERT_TRUE(KestLoadSheetPixels(solidSheet(2550, 300, 255).data(), 2550, 300, 300));
  port.positionSheet(100);
  port.startLines(15, 40);
  std::vector<uint8_t> line = port.readLine(7650);
  ASSERT_EQ(7650u, line.size());
  int centre = line[1275 * 3 + 1];
  // No tables are loaded yet, so the power-up map shows a raw level of 850 to 950 divided by 4.
  EXPECT_GE(centre, 850 / 4);
  EXPECT_LE(centre, 950 / 4);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GT(line[1275 * 3 + c] - line[c], 30) << "left end, channel " << c + 1;
    EXPECT_GT(line[1275 * 3 + c] - line[2549 * 3 + c], 30) << "right end, channel " << c + 1;
  }
}

TEST_F(CalibrationTest, DriverCalibrationFlattensWhiteAndGreySheets) {
  const struct {
    uint8_t value;
    int low, high;
  } sheets[] = {{255, 235, 255}, {128, 110, 140}};  // gamma-encoded sheets read back near their level
  for (const auto& sheet : sheets) {
    ASSERT_TRUE(KestLoadSheetPixels(solidSheet(2550, 400, sheet.value).data(), 2550, 400, 300));
    // Exposures and gain index restart from fixed values here, so the exposures scanRows lowered
    // for the first sheet do not carry over to the second.
    balanceWhite(port);
    calibrateShading(port);
    EXPECT_EQ(1, KestSheetCount()) << "calibration leaves the sheet in the feeder";
    std::vector<int> line = scanRows(port);
    for (int c = 0; c < 3; ++c) {
      Spread s = spread(line, c);
      EXPECT_LE(s.high - s.low, 3) << "sheet " << int(sheet.value) << " channel " << c + 1;
      EXPECT_GE(s.low, sheet.low) << "sheet " << int(sheet.value) << " channel " << c + 1;
      EXPECT_LE(s.high, sheet.high) << "sheet " << int(sheet.value) << " channel " << c + 1;
    }
    EXPECT_EQ(0, KestSheetCount()) << "the page scan took the sheet";
  }
}
