// Picture files for the desktop tests, written through the image library:
// a grey ramp palette below 24 bits, patterned pixels, and the resolution
// (dots per inch) where the library keeps it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageLibrary.h"

inline void writeImage(const std::string& path, int width, int height, int format, int bpp = 24, int dpi = 300) {
  const int stride = ((width * bpp + 31) / 32) * 4;
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  std::vector<unsigned char> dib(40 + entries * 4 + stride * height, 0);
  BITMAPINFOHEADER h = {40, width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0, dpi, dpi, 0, 0};
  std::memcpy(dib.data(), &h, 40);
  for (int i = 0; i < entries; ++i) std::memset(&dib[40 + i * 4], i * 255 / (entries - 1), 3);
  for (size_t i = 40 + entries * 4; i < dib.size(); ++i) dib[i] = static_cast<unsigned char>(i * 7);
  const int image = IMG_import_dib(dib.data());
  ASSERT_GT(image, 0);
  ASSERT_EQ(IMG_save_file(image, path.c_str(), format), 0);
  IMG_delete_image(image);
}
