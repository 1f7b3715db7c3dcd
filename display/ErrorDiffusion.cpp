/*
 * Resamples and dithers in one pass, holding just two lines of the resampled image at a time. Each
 * pixel is replaced by its cube index, and part of the error is added to pixels not yet converted.
 * Rows run in buffer order, so error moves from the bottom of the picture upwards.
 */
#include "ErrorDiffusion.h"

#include <algorithm>

#include "ColourTables.h"

namespace {

// Nearest neighbour: output column j shows source column j * width / outWidth.
void loadLine(const RgbImage& source, int outRow, int outWidth, int outHeight, uint8_t* line) {
  // Enlarging 2 rows to 4 reads rows 0, 0, 1, 1; the 64-bit product cannot overflow.
  auto row = static_cast<int64_t>(outRow) * source.height / outHeight;
  const uint8_t* src = source.bits + static_cast<size_t>(row) * source.stride;
  for (int j = 0; j < outWidth; ++j) {
    auto column = static_cast<int64_t>(j) * source.width / outWidth;
    std::copy_n(src + column * 3, 3, line + static_cast<size_t>(j) * 3);
  }
}

uint8_t clampAdd(uint8_t value, int delta) {
  return static_cast<uint8_t>(std::clamp(value + delta, 0, 255));
}

}  // namespace

void ditherToColourCube(const RgbImage& source, int outWidth, int outHeight, uint8_t* out,
                        size_t outStride, uint8_t* currentLine, uint8_t* lineBelow) {
  const size_t lineBytes = static_cast<size_t>(outWidth) * 3;
  loadLine(source, 0, outWidth, outHeight, currentLine);
  for (int row = 0; row < outHeight; ++row) {
    // The last line spreads its error into a scratch copy of itself.
    if (row + 1 < outHeight)
      loadLine(source, row + 1, outWidth, outHeight, lineBelow);
    else
      std::copy_n(currentLine, lineBytes, lineBelow);

    uint8_t* indices = out + static_cast<size_t>(row) * outStride;
    for (int x = 0; x < outWidth; ++x) {
      uint8_t* pixel = currentLine + static_cast<size_t>(x) * 3;  // blue, green, red
      uint8_t index = colourCubeIndex(pixel[2], pixel[1], pixel[0]);
      indices[x] = index;
      RGBQUAD shown = colourCubeEntry(index);
      // Green 100 is shown as 109: -9 >> 2 gives -3, so -3 goes below and -6 to the right. The
      // remaining quarter is dropped.
      const int error[3] = {(pixel[0] - shown.rgbBlue) >> 2, (pixel[1] - shown.rgbGreen) >> 2,
                            (pixel[2] - shown.rgbRed) >> 2};
      uint8_t* below = lineBelow + static_cast<size_t>(x) * 3;
      for (int c = 0; c < 3; ++c) {
        below[c] = clampAdd(below[c], error[c]);
        if (x + 1 < outWidth) pixel[3 + c] = clampAdd(pixel[3 + c], 2 * error[c]);
      }
    }
    // The line below, already carrying its error, becomes current; the old buffer is reloaded.
    std::swap(currentLine, lineBelow);
  }
}
