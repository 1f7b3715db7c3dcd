// Motor moves and the paper path: feeding, the paper sensor, sheets taken
// by a page scan and left alone by calibration scans.
#include "DeviceTestSupport.h"

using namespace kesttest;

using PaperPathTest = DeviceTest;

TEST_F(PaperPathTest, FeedMoveCompletesAtTheNextStatusRead) {
  port.setBits(67, 0x10);
  port.setSteps(20);
  port.write(67, (port.read(67) & 0xFC) | 0x01);
  EXPECT_EQ(0, KestPeekRegister(68) & 0x04) << "running";
  EXPECT_EQ(0x04, port.read(68) & 0x04);
}

TEST_F(PaperPathTest, NoMoveWithoutMotorPowerAndNoneCompletesWhenStuck) {
  port.setSteps(20);
  port.write(67, 0x02);  // scan mode, power off
  EXPECT_EQ(0x04, port.read(68) & 0x04);
  EXPECT_TRUE(port.read(75) & 0x01);
  EXPECT_FALSE(port.waitLine()) << "no move, no lines";

  KestSetFaults(KEST_FAULT_MOVE_STUCK);
  port.feed(20);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(0, port.read(68) & 0x04);
}

TEST_F(PaperPathTest, PaperSensorFollowsTheFeeder) {
  EXPECT_EQ(0x04, port.read(72) & 0x04);
  ASSERT_TRUE(KestLoadSheetPixels(solidSheet(100, 100, 200).data(), 100, 100, 300));
  ASSERT_TRUE(KestLoadSheetPixels(solidSheet(100, 100, 200).data(), 100, 100, 300));
  EXPECT_EQ(2, KestSheetCount());
  EXPECT_EQ(0x00, port.read(72) & 0x04);
  KestEmptyFeeder();
  EXPECT_EQ(0, KestSheetCount());
  EXPECT_EQ(0x04, port.read(72) & 0x04);
}

TEST_F(PaperPathTest, PageScanTakesTheHeadSheetAndCalibrationDoesNot) {
  ASSERT_TRUE(KestLoadSheetPixels(solidSheet(300, 600, 0).data(), 300, 600, 300));
  ASSERT_TRUE(KestLoadSheetPixels(solidSheet(300, 600, 0).data(), 300, 600, 300));
  port.lightUp();
  port.selectChannels(15);
  port.setVerticalMode(3);

  // A calibration measurement before any feed: white backing, no sheet taken.
  std::vector<int> strip = port.measure(20, 10);
  EXPECT_GT(strip[3 * 1275 + 1], 150);
  port.stop();
  EXPECT_EQ(2, KestSheetCount());

  port.positionSheet(0);
  port.startScan(100);
  int lines = 0;
  port.drain();
  while (!(port.read(68) & 0x04) && lines < 1000) {
    port.readLine(7650);
    ++lines;
  }
  EXPECT_EQ(100, lines);
  EXPECT_EQ(1, KestSheetCount());
  EXPECT_EQ(0x00, port.read(72) & 0x04);

  // A page cut short by a stop leaves the path empty too.
  port.feed(20);
  port.startScan(100);
  port.drain();
  port.readLine(7650);
  port.stop();
  EXPECT_EQ(0, KestSheetCount());
}

TEST_F(PaperPathTest, ScanLinesComeAtTheVerticalModesRate) {
  const struct {
    uint8_t channels;
    int mode;
    int lines;
  } cases[] = {{15, 1, 10}, {15, 2, 20}, {15, 3, 30}, {8, 1, 30}, {8, 3, 30}};
  for (const auto& c : cases) {
    port.selectChannels(c.channels);
    port.setVerticalMode(c.mode);
    port.setBits(67, 0x10);
    port.startScan(30);
    port.drain();
    int lines = 0;
    while (port.waitLine()) {
      std::vector<uint8_t> line(7650);
      port.readBlock(138, line.data(), c.channels == 15 ? 7650 : 2550);
      ++lines;
    }
    EXPECT_EQ(c.lines, lines) << "channels " << int(c.channels) << " mode " << c.mode;
    EXPECT_EQ(0x04, port.read(68) & 0x04);
    port.stop();
  }
}
