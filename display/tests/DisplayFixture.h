// The process-wide display object, made fresh for every test, and the calls
// a paint handler makes.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "DisplayExports.h"
#include "ImageDisplay.h"

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(createImageDisplay());
    theImageDisplay()->setPaletteDisplay(false);
  }
  void TearDown() override { destroyImageDisplay(); }

  static void setPaletteDisplay(bool on) { theImageDisplay()->setPaletteDisplay(on); }

  // B and C of one paint.
  static void draw(HDC dc, RECT destination, int zoom, POINT scroll = {0, 0},
                   POINT origin = {0, 0}) {
    EXPECT_EQ(WinBDisplayImg(dc, &origin, &scroll, &destination, zoom), 0);
    WinCDisplayImg();
  }
};

// Top-down 24-bit lines (red, green, blue) from COLORREFs.
inline std::vector<uint8_t> rgbLines(const std::vector<COLORREF>& pixels) {
  std::vector<uint8_t> lines;
  for (COLORREF c : pixels) {
    lines.push_back(GetRValue(c));
    lines.push_back(GetGValue(c));
    lines.push_back(GetBValue(c));
  }
  return lines;
}

inline COLORREF grey(int level) { return RGB(level, level, level); }
