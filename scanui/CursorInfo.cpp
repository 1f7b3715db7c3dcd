#include "CursorInfo.h"

CursorInfo cursorInfo = {};

void EstimateImageSize(const ScanSettings& settings, CursorInfo& info) {
  const int channels = channelsOf(settings.pixelType);
  const float width = static_cast<float>(settings.frameRight - settings.frameLeft);
  const float height = static_cast<float>(settings.frameBottom - settings.frameTop);
  const float resolution = settings.resolution;
  const auto pixels = static_cast<uint16_t>(width / 1000.0f * resolution + 0.5f);
  const auto bytesPerLine = static_cast<uint16_t>((pixels * settings.bitsPerSample + 7) >> 3);
  info.tooLarge = 0;
  if (settings.resolution > 3827 && channels == 3 &&
      bytesPerLine * (resolution * height / 1000.0 + 0.5) * 3 > 4294967296.0)
    info.tooLarge = 1;
  const double lines = height / 1000.0f * resolution + 0.5;
  const auto bytes = static_cast<uint64_t>(lines * bytesPerLine) * channels;
  info.sizeKB = static_cast<uint32_t>(bytes >> 10);
}
