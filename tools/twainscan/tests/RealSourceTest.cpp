// The whole road: twainscan through our source manager, the package's data
// source, the engine and the driver, to the emulated scanner and back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ScannerControl.h"
#include "TestSheets.h"
#include "ToolSupport.h"

namespace {

const char* const SOURCE = "Lintra Twain Module 32(Epp Mode)";

// A white sheet with a dark red patch from (1.5, 1.25) to (2.5, 1.75) inches.
void loadSheet() {
  ASSERT_TRUE(loadTestSheet(8.5, 3, 255, 255, 255, {{1.5, 1.25, 2.5, 1.75, 150, 0, 0}})) << KestLastError();
}

std::string driverIni() {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\twain_32\\kest\\data\\kest32.ini";
}

class TwainRoad : public testing::Test {
 protected:
  void SetUp() override {
    KestReset();
    loadSheet();
    // The emulated lamp needs no time to settle.
    WritePrivateProfileStringA("Driver", "Settle Time", "0", driverIni().c_str());
  }
  void TearDown() override { WritePrivateProfileStringA("Driver", "Settle Time", nullptr, driverIni().c_str()); }
  // Scans the frame (1, 1)-(3, 2) inches at 100 dpi.
  Bmp scan(const std::string& mode, const std::string& pixel, const std::string& extra = "") {
    const std::string output = fullPath(("road_" + mode + "_" + pixel + ".bmp").c_str());
    const ToolRun run = runTwainScan("\"" + output + "\" --source \"" + SOURCE + "\" --mode " + mode + " --pixel " +
                                     pixel + " --dpi 100 --frame 1,1,3,2 --timeout 60 " + extra);
    Bmp bmp;
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_TRUE(loadBmp(output, bmp)) << output;
    DeleteFileA(output.c_str());
    return bmp;
  }
};

void expectPatch(const Bmp& bmp) {
  ASSERT_EQ(bmp.width, 200);
  ASSERT_EQ(bmp.height, 100);
  uint8_t patch[3], paper[3];
  bmp.colour(100, 50, patch);  // (2, 1.5) inches on the sheet
  bmp.colour(10, 10, paper);
  EXPECT_GT(paper[0] + paper[1] + paper[2], 3 * 200);
  EXPECT_LT(patch[1], 80);
  if (bmp.bits == 24) {
    EXPECT_GT(patch[0], patch[1] + 80);
  }
}

}  // namespace

TEST_F(TwainRoad, EveryTransferModeDeliversThePage) {
  for (const char* mode : {"file", "native", "memory"}) {
    SCOPED_TRACE(mode);
    loadSheet();
    const Bmp bmp = scan(mode, "rgb");
    EXPECT_EQ(bmp.bits, 24);
    expectPatch(bmp);
    EXPECT_EQ(bmp.xPelsPerMeter == 0 || bmp.xPelsPerMeter == 3937, true);
  }
}

TEST_F(TwainRoad, GreyAndBlackAndWhitePages) {
  const Bmp grey = scan("file", "gray");
  EXPECT_EQ(grey.bits, 8);
  expectPatch(grey);
  loadSheet();
  const Bmp bw = scan("native", "bw");
  EXPECT_EQ(bw.bits, 1);
  expectPatch(bw);
}

TEST_F(TwainRoad, TwoSessionsInOneProcess) {
  loadSheet();
  const Bmp bmp = scan("file", "rgb", "--sessions 2");
  expectPatch(bmp);
  EXPECT_EQ(KestSheetCount(), 0);
}
