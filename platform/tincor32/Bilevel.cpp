/*
 * Reduces a 4, 8 or 24-bit page to black and white. greyLevels unpacks it to one byte a pixel
 * without row padding, otsuThreshold picks the level that best separates dark from light, and
 * writeBilevel sets a bit for each pixel above it, optionally enlarging the page.
 */
#include "Bilevel.h"

#include <cstring>

namespace tincor {

bool supportedDepth(int32_t bitsPerPixel) {
  return bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

int32_t scaleFor(int32_t dpi) { return dpi >= 130 && dpi <= 170 ? 2 : 1; }

// Rows are padded to 32 bits: 37 pixels take 8 bytes.
int64_t bilevelBytesPerRow(int64_t width) { return (width + 31) / 32 * 4; }

std::vector<uint8_t> greyLevels(const SourcePage& page) {
  std::vector<uint8_t> grey(static_cast<size_t>(page.width) * page.height);
  uint8_t* out = grey.data();
  for (int32_t row = 0; row < page.height; ++row) {
    const uint8_t* in = page.bits + static_cast<size_t>(row) * page.bytesPerRow;
    for (int32_t x = 0; x < page.width; ++x) {
      switch (page.bitsPerPixel) {
        case 4: {
          // The left pixel of a pair is the high half; times 17 spreads 0 to 15 over 0 to 255.
          const uint8_t pair = in[x / 2];
          *out++ = static_cast<uint8_t>(((x % 2) ? (pair & 0x0F) : (pair >> 4)) * 17);
          break;
        }
        case 8:
          *out++ = in[x];
          break;
        // Every other depth is read as 24-bit, so supportedDepth has to be asked first. The
        // weights add up to 256 and 128 rounds, so white stays 255.
        default: {
          const uint8_t* pixel = in + 3 * x;  // blue, green, red
          *out++ = static_cast<uint8_t>((pixel[0] * 29 + pixel[1] * 150 + pixel[2] * 77 + 128) >> 8);
          break;
        }
      }
    }
  }
  return grey;
}

// Returns -1 for a page of a single level; writeBilevel then sets every bit.
int otsuThreshold(const std::vector<uint8_t>& grey) {
  double histogram[256] = {};
  for (uint8_t level : grey) histogram[level] += 1;
  const double total = static_cast<double>(grey.size());
  double sumAll = 0;
  for (int level = 0; level < 256; ++level) sumAll += level * histogram[level];

  double below = 0, sumBelow = 0, bestVariance = 0;
  int best = -1;
  for (int level = 0; level < 255; ++level) {
    below += histogram[level];
    sumBelow += level * histogram[level];
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double meanBelow = sumBelow / below;
    const double meanAbove = (sumAll - sumBelow) / above;
    const double variance = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    // Ties keep the lowest level: with only 10 and 200 present the result is 10.
    if (variance > bestVariance) {
      bestVariance = variance;
      best = level;
    }
  }
  return best;
}

void writeBilevel(const std::vector<uint8_t>& grey, int32_t width, int32_t height, int threshold,
                  int32_t scale, uint8_t* destination,
                  const std::function<void(int32_t, int32_t)>& rowDone) {
  const int64_t outWidth = static_cast<int64_t>(width) * scale;
  const size_t rowBytes = static_cast<size_t>(bilevelBytesPerRow(outWidth));
  std::vector<uint8_t> row(rowBytes);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* levels = grey.data() + static_cast<size_t>(y) * width;
    for (int64_t x = 0; x < outWidth; ++x)
      if (levels[x / scale] > threshold) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    for (int32_t copy = 0; copy < scale; ++copy)
      std::memcpy(destination + (static_cast<size_t>(y) * scale + copy) * rowBytes, row.data(),
                  rowBytes);
    // Reported once per source row, after all its copies are written; rowDone must be callable.
    rowDone(y + 1, height);
  }
}

}  // namespace tincor
