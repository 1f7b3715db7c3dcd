// Running twainscan from a test and reading the BMP it writes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ToolRun {
  DWORD exitCode = 0xffffffff;
  std::string out, err;
};

// Runs twainscan with the arguments and collects its exit code and output.
ToolRun runTwainScan(const std::string& arguments);
std::string fullPath(const char* name);

struct Bmp {
  int width = 0, height = 0, bits = 0;
  int xPelsPerMeter = 0;
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> pixels;  // bottom-up rows
  int stride() const { return ((width * bits + 31) / 32) * 4; }
  // The colour at (x, y) counted from the top, as R, G, B.
  void colour(int x, int y, uint8_t out[3]) const;
};

bool loadBmp(const std::string& path, Bmp& bmp);
