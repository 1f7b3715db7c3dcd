// The white balance against a live controller: which channel wins, how the
// others' exposures follow, and the bounds on exposures and gain.
#include <gtest/gtest.h>

#include "ScannerControl.h"
#include "ScannerController.h"

namespace {

class Balance : public testing::Test {
 protected:
  void SetUp() override {
    KestReset();
    controller.StartUp();
    ASSERT_EQ(controller.state, ScannerController::READY);
  }

  // An averaged line of three channel means, with one bright bin in the
  // first channel that the white balance measures its gain from.
  static std::vector<uint32_t> line(uint32_t a1, uint32_t a2, uint32_t a3) {
    std::vector<uint32_t> v(SENSOR_LINE_BYTES);
    for (uint32_t p = 0; p < SENSOR_PIXELS; ++p) {
      v[3 * p] = a1;
      v[3 * p + 1] = a2;
      v[3 * p + 2] = a3;
    }
    return v;
  }

  void setExposures(uint16_t e1, uint16_t e2, uint16_t e3) {
    controller.SetExposure(1, e1);
    controller.SetExposure(2, e2);
    controller.SetExposure(3, e3);
  }

  ScannerController controller;
};

}  // namespace

TEST_F(Balance, BrightestChannelSetsTheOthers) {
  struct Case {
    uint32_t a1, a2, a3;
    uint16_t e1, e2, e3;  // after balancing, from 3600 each
    uint8_t gain;         // front-end gain index from the winner's brightest bin
  };
  const Case cases[] = {
      {200, 200, 200, 3600, 3600, 3600, 4},     // equal means: channel 2 wins, nothing moves
      {100, 200, 150, 7200, 3600, 4800, 4},     // channel 2 brightest
      {250, 200, 200, 3600, 4500, 4500, 0},     // channel 1 brightest
      {128, 128, 255, 7171, 7171, 3600, 0},     // channel 3 brightest
      {0, 128, 64, 3600, 3600, 7200, 9},        // a dark channel keeps its exposure
      {255, 1, 1, 3600, 65535, 65535, 0},       // the ratio is clamped to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2 << " " << c.a3);
    setExposures(3600, 3600, 3600);
    controller.balanceWhite(line(c.a1, c.a2, c.a3));
    EXPECT_EQ(controller.GetExposure(1), c.e1);
    EXPECT_EQ(controller.GetExposure(2), c.e2);
    EXPECT_EQ(controller.GetExposure(3), c.e3);
    EXPECT_EQ(KestPeekRegister(145), c.gain);  // the last front-end write: channel 3's gain
  }
}

TEST_F(Balance, ScanExposureNeverFallsBelowZero) {
  ScanGeometry colour;
  colour.colourMode = COLOUR_MODE_COLOUR;
  setExposures(300, 300, 5000);
  controller.setScanExposure(colour);
  EXPECT_EQ(controller.GetExposure(1), 50);
  EXPECT_EQ(controller.GetExposure(2), 0);
  EXPECT_EQ(controller.GetExposure(3), 4600);
  EXPECT_EQ(KestPeekRegister(76), 70);
  EXPECT_EQ(KestPeekRegister(64) & 0x0F, 0x0F);

  ScanGeometry grey;
  grey.verticalMode = 2;
  setExposures(1000, 2000, 3000);
  controller.setScanExposure(grey);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(controller.GetExposure(c), 2000);
  EXPECT_EQ(KestPeekRegister(77), 40);
  EXPECT_EQ(KestPeekRegister(64) & 0x0F, 0x09);
  EXPECT_EQ(KestPeekRegister(66) & 0x30, 0x20);
}
