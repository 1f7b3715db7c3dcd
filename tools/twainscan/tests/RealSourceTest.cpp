// The whole road: twainscan through our source manager, the package's data
// source, the engine and the driver, to the emulated scanner and back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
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

class TwainRoad : public testing::Test {
 protected:
  void SetUp() override {
    KestReset();
    loadSheet();
  }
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

namespace {

std::vector<char> fileBytes(const std::string& path) {
  std::vector<char> bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD done = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr);
  CloseHandle(file);
  bytes.resize(done);
  return bytes;
}

// The user of the scanner dialog, in this process: finds the dialog by its
// caption, presses Scan, waits until the page's file is complete, presses
// Close.
void scanThenClose(const std::string& page) {
  HWND dialog = nullptr;
  for (int i = 0; i < 600 && !dialog; ++i) {
    dialog = FindWindowA(nullptr, "Lintra TWAIN Module 32-bit (EPP mode)");
    if (!dialog) Sleep(50);
  }
  if (!dialog) return;
  const UINT funButton = 1002;
  PostMessageA(dialog, funButton, 1, 0);
  size_t last = 0;
  for (int i = 0, steady = 0; i < 600 && steady < 6; ++i) {
    Sleep(50);
    const size_t size = fileBytes(page).size();
    steady = size > 0 && size == last ? steady + 1 : 0;
    last = size;
  }
  PostMessageA(dialog, funButton, 4, 0);
}

}  // namespace

TEST_F(TwainRoad, UserInterfaceModeTakesThePageTheUserScans) {
  const std::string output = fullPath("road_ui.bmp");
  const std::string page = fullPath("road_ui-1.bmp");
  DeleteFileA(page.c_str());
  // The desktop's process starts with the first window of the session; it
  // must not be the tool's child, or it would keep the tool's output pipes.
  GetDesktopWindow();
  std::thread user(scanThenClose, page);
  const ToolRun run = runTwainScan("\"" + output + "\" --source \"" + SOURCE +
                                   "\" --mode file --pixel rgb --dpi 100 --frame 1,1,3,2 --timeout 60 --ui");
  user.join();
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_NE(run.out.find(page), std::string::npos) << run.out;
  Bmp bmp;
  ASSERT_TRUE(loadBmp(page, bmp));
  expectPatch(bmp);
  const std::vector<char> withUi = fileBytes(page);
  DeleteFileA(page.c_str());

  // The same options without the user interface give the same bytes.
  loadSheet();
  const std::string plain = fullPath("road_plain.bmp");
  const ToolRun again = runTwainScan("\"" + plain + "\" --source \"" + SOURCE +
                                     "\" --mode file --pixel rgb --dpi 100 --frame 1,1,3,2 --timeout 60");
  EXPECT_EQ(again.exitCode, 0u) << again.err;
  EXPECT_TRUE(fileBytes(plain) == withUi);
  DeleteFileA(plain.c_str());
}
