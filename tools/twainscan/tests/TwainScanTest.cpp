// twainscan against the test source: every transfer mode and pixel type
// gives the synthetic page in a BMP file, and failures name their cause.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SyntheticPage.h"
#include "ToolSupport.h"
#include "TwainScanOptions.h"
#include "TwainTestSupport.h"

namespace {

// One row of the test table: the two strings go into both the command line and the file name, and
// bits is the depth the BMP must have.
struct ScanCase {
  const char* mode;
  const char* pixel;
  int bits;
};

class TwainScanModes : public ::testing::TestWithParam<ScanCase> {};

}  // namespace

// Runs the tool once per table row and compares the whole picture with the values the synthetic
// page functions compute for the same coordinates.
TEST_P(TwainScanModes, WritesTheSourcesPage) {
  const ScanCase c = GetParam();
  // Each case gets its own file, such as scan_native_gray.bmp, so one case cannot pass on a
  // picture left by another.
  const std::string output = fullPath((std::string("scan_") + c.mode + "_" + c.pixel + ".bmp").c_str());
  const ToolRun run = runTwainScan("\"" + output + "\" --source \"" + twaintest::kSourceA +
                               "\" --mode " + c.mode + " --pixel " + c.pixel +
                               " --dpi 40 --frame 0,0,1.2,0.5");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, output + "\r\n");  // one line, on a console in text mode

  Bmp bmp;
  ASSERT_TRUE(loadBmp(output, bmp));
  // The frame is 1.2 by 0.5 inches at 40 dpi, which gives 48 by 20 pixels.
  EXPECT_EQ(bmp.width, 48);
  EXPECT_EQ(bmp.height, 20);
  // The depth must hold before going on, because the loop picks the expected colours by c.bits
  // while colour() decodes by bmp.bits.
  ASSERT_EQ(bmp.bits, c.bits);
  // Mismatches are counted so that a bad picture gives one failure instead of up to 960.
  int wrong = 0;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      uint8_t got[3], want[3];
      bmp.colour(x, y, got);
      if (c.bits == 24) {
        synthetic::rgb(x, y, want);
      } else {
        // Grey and black-and-white pixels are compared after the palette lookup, so the palette's
        // colours are tested too: a white 1-bit pixel must come out as 255, 255, 255, whichever
        // index stands for it.
        const uint8_t level = c.bits == 8 ? synthetic::gray(x, y)
                                          : synthetic::white(x, y) ? 255 : 0;
        want[0] = want[1] = want[2] = level;
      }
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, TwainScanModes,
    ::testing::Values(ScanCase{"file", "rgb", 24}, ScanCase{"file", "gray", 8},
                      ScanCase{"file", "bw", 1}, ScanCase{"native", "rgb", 24},
                      ScanCase{"native", "gray", 8}, ScanCase{"native", "bw", 1},
                      ScanCase{"memory", "rgb", 24}, ScanCase{"memory", "gray", 8},
                      ScanCase{"memory", "bw", 1}),
    [](const testing::TestParamInfo<ScanCase>& info) {
      // Builds test names such as native_bw; they must be unique and hold only letters, digits and
      // underscores.
      return std::string(info.param.mode) + "_" + info.param.pixel;
    });

// Exit code 1 stands for a scan that failed on the way, 2 for a command line that was refused.
TEST(TwainScan, FailuresNameTheStepAndTheConditionCode) {
  const std::string output = fullPath("scan_failed.bmp");
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"--source \"No such source\"",
       "opening the source \"No such source\" failed: TWRC_FAILURE (condition code 3, TWCC_NODS)"},
      {std::string("--source \"") + twaintest::kSourceA + "\" --dpi 5",
       "setting capability 0x1118 failed: TWRC_FAILURE (condition code 10, TWCC_BADVALUE)"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTwainScan("\"" + output + "\" " + c.arguments);
    EXPECT_EQ(run.exitCode, 1u) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A failed run must leave standard output empty and create no file, so a caller reading the
    // printed path never gets one for a missing page.
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(GetFileAttributesA(output.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // No output name at all, and then a mode outside file, native and memory.
  EXPECT_EQ(runTwainScan("").exitCode, 2u);
  EXPECT_EQ(runTwainScan("a.bmp --mode fax").exitCode, 2u);
}

// How long the tool waits. Without the user interface it waits 120 s for
// its page unless told otherwise; with it the user scans for as long as
// they like, and only a limit that is asked for ends the session.
TEST(TwainScan, WithTheDialogThereIsNoTimeLimitUnlessOneIsGiven) {
  // The option takes seconds and the result is in milliseconds, so 30 becomes 30000. The last two
  // rows put --ui after and before --timeout: the given limit must win in either order.
  const struct {
    std::vector<const char*> arguments;
    DWORD timeoutMs;
  } cases[] = {
      {{"out.bmp"}, 120000},
      {{"out.bmp", "--timeout", "30"}, 30000},
      {{"out.bmp", "--ui"}, INFINITE},
      {{"out.bmp", "--timeout", "30", "--ui"}, 30000},
      {{"out.bmp", "--ui", "--timeout", "600"}, 600000},
  };
  for (const auto& c : cases) {
    // As in main, the first element is the program name. The casts only fit the argv type; these
    // are string literals, so parse must not write through them.
    std::vector<char*> argv = {const_cast<char*>("twainscan")};
    // Collects the arguments as text, so that a failure shows which row it belongs to.
    std::string line;
    for (const char* a : c.arguments) {
      argv.push_back(const_cast<char*>(a));
      line += std::string(" ") + a;
    }
    Options options;
    ASSERT_TRUE(parse(int(argv.size()), argv.data(), options)) << line;
    EXPECT_EQ(options.timeoutMs, c.timeoutMs) << line;
  }
}
