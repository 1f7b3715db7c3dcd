/*
 * Converts zoom steps to percentages and estimates a job's image size from its frame, resolution
 * and pixel format.
 */
#include "CursorInfo.h"

#include "ScanValues.h"

CursorInfo cursorInfo = {};

int32_t ZoomPercent(int zoom) {
  static const int32_t table[9] = {100, 100, 200, 300, 400, 500, 600, 700, 800};
  return zoom >= 0 && zoom <= 8 ? table[zoom] : 0;
}

void EstimateImageSize(const ScanSettings& s, uint32_t* sizeKB, uint32_t* tooLarge) {
  const int channels = channelsOf(s.pixelType);
  const double fw = double(s.frameRight) - s.frameLeft;
  const double fh = double(s.frameBottom) - s.frameTop;
  const double r = s.resolution;
  // Frame edges count in thousandths: a width of 8500 at resolution 300 gives 2550 pixels. One
  // channel's line is rounded up to whole bytes, so 2550 pixels of 1 bit take 319.
  const uint16_t pixels = static_cast<uint16_t>(fw / 1000.0 * r + 0.5);
  const uint16_t bytesPerLine = static_cast<uint16_t>((uint32_t(pixels) * s.bitsPerSample + 7) >> 3);
  *tooLarge = 0;
  if (s.resolution > 3827 && channels == 3 && bytesPerLine * (r * fh / 1000.0 + 0.5) * 3 > 4294967296.0)
    *tooLarge = 1;
  const double lines = fh / 1000.0 * r + 0.5;
  const uint64_t bytes = uint64_t(lines * bytesPerLine) * channels;
  *sizeKB = static_cast<uint32_t>(bytes >> 10);
}
