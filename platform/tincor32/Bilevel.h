// Grey levels of a page, one global threshold chosen by Otsu's method, and
// the bilevel result, doubled for pages of low resolution.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace tincor {

struct SourcePage {
  const uint8_t* bits;  // bottom-up, bytesPerRow each
  int32_t width;
  int32_t bytesPerRow;
  int32_t height;
  int32_t bitsPerPixel;  // 4, 8 or 24
};

bool supportedDepth(int32_t bitsPerPixel);

// 2 for pages of 130 to 170 dpi, else 1.
int32_t scaleFor(int32_t dpi);

// DWORD-aligned bytes per row of a 1-bit image.
int64_t bilevelBytesPerRow(int64_t width);

// Grey 0..255 per pixel in the source's row order: 8-bit indexes as they
// are, 4-bit ones times 17, 24-bit (blue, green, red) as luminance.
std::vector<uint8_t> greyLevels(const SourcePage& page);

// The highest level that counts as ink; -1 when the page has one level only
// (blank paper has no ink).
int otsuThreshold(const std::vector<uint8_t>& grey);

// The 1-bit result (ink 0) of width * scale by height * scale pixels into
// destination, row by row; rowDone(row, rows) after each source row.
void writeBilevel(const std::vector<uint8_t>& grey, int32_t width, int32_t height, int threshold,
                  int32_t scale, uint8_t* destination,
                  const std::function<void(int32_t, int32_t)>& rowDone);

}  // namespace tincor
