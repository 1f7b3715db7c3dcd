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
#include "TwainTestSupport.h"

namespace {

struct ToolRun {
  DWORD exitCode = 0xffffffff;
  std::string out, err;
};

std::string readAll(HANDLE pipe) {
  std::string text;
  char chunk[4096];
  DWORD got;
  while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got) text.append(chunk, got);
  return text;
}

ToolRun runTwainScan(const std::string& arguments) {
  ToolRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 16)) return run;
  if (!CreatePipe(&errRead, &errWrite, &inherit, 1 << 16)) return run;
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::string command = std::string("\"") + TWAINSCAN_EXE + "\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    run.out = readAll(outRead);
    run.err = readAll(errRead);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}

std::string fullPath(const char* name) {
  char full[MAX_PATH];
  GetFullPathNameA(name, MAX_PATH, full, nullptr);
  return full;
}

struct Bmp {
  int width = 0, height = 0, bits = 0;
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> pixels;  // bottom-up rows
  int stride() const { return ((width * bits + 31) / 32) * 4; }

  // The colour at (x, y) counted from the top, as R, G, B.
  void colour(int x, int y, uint8_t out[3]) const {
    const uint8_t* row = pixels.data() + size_t(height - 1 - y) * stride();
    if (bits == 24) {
      out[0] = row[3 * x + 2];
      out[1] = row[3 * x + 1];
      out[2] = row[3 * x];
      return;
    }
    const int index = bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    out[0] = palette[index].rgbRed;
    out[1] = palette[index].rgbGreen;
    out[2] = palette[index].rgbBlue;
  }
};

bool loadBmp(const std::string& path, Bmp& bmp) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' ||
      bytes[1] != 'M')
    return false;
  const auto* fileHeader = reinterpret_cast<const BITMAPFILEHEADER*>(bytes.data());
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(fileHeader + 1);
  bmp.width = info->biWidth;
  bmp.height = info->biHeight;
  bmp.bits = info->biBitCount;
  const int colours = bmp.bits == 24 ? 0 : info->biClrUsed ? info->biClrUsed : 1 << bmp.bits;
  const auto* palette = reinterpret_cast<const RGBQUAD*>(
      reinterpret_cast<const uint8_t*>(info) + info->biSize);
  bmp.palette.assign(palette, palette + colours);
  const size_t need = fileHeader->bfOffBits + size_t(bmp.stride()) * bmp.height;
  if (bmp.height <= 0 || bytes.size() < need) return false;
  bmp.pixels.assign(bytes.begin() + fileHeader->bfOffBits, bytes.begin() + need);
  return true;
}

struct ScanCase {
  const char* mode;
  const char* pixel;
  int bits;
};

class TwainScanModes : public ::testing::TestWithParam<ScanCase> {};

}  // namespace

TEST_P(TwainScanModes, WritesTheSourcesPage) {
  const ScanCase c = GetParam();
  const std::string output = fullPath((std::string("scan_") + c.mode + "_" + c.pixel + ".bmp").c_str());
  const ToolRun run = runTwainScan("\"" + output + "\" --source \"" + twaintest::kSourceA +
                               "\" --mode " + c.mode + " --pixel " + c.pixel +
                               " --dpi 40 --frame 0,0,1.2,0.5");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, output + "\r\n");  // one line, on a console in text mode

  Bmp bmp;
  ASSERT_TRUE(loadBmp(output, bmp));
  EXPECT_EQ(bmp.width, 48);
  EXPECT_EQ(bmp.height, 20);
  ASSERT_EQ(bmp.bits, c.bits);
  int wrong = 0;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      uint8_t got[3], want[3];
      bmp.colour(x, y, got);
      if (c.bits == 24) {
        synthetic::rgb(x, y, want);
      } else {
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
      return std::string(info.param.mode) + "_" + info.param.pixel;
    });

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
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(GetFileAttributesA(output.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(runTwainScan("").exitCode, 2u);
  EXPECT_EQ(runTwainScan("a.bmp --mode fax").exitCode, 2u);
}
