// The controller's correction tables: per-pixel offset and gain, the pixel
// mask that thins the sensor to the requested resolution, and the three
// 10-to-8-bit lookup tables. Each is uploaded whole through its port.
#pragma once
#include <array>
#include <vector>

#include "RegisterBlock.h"

enum : uint32_t {
  SENSOR_PIXELS = 2550,  // 300-dpi sensor mode
  SENSOR_LINE_BYTES = 3 * SENSOR_PIXELS,
  LOOKUP_ENTRIES = 1024,
};

class OffsetShadingTable : public RegisterBlock {
 public:
  std::vector<uint8_t> bytes = std::vector<uint8_t>(SENSOR_LINE_BYTES, 0);
  void Upload();
};

class GainShadingTable : public RegisterBlock {
 public:
  std::vector<uint8_t> bytes = std::vector<uint8_t>(2 * SENSOR_LINE_BYTES, 0);
  void Upload();
  // Writes the table, reads it back into itself and counts the differences.
  uint32_t UploadVerified();
};

class PixelMaskTable : public RegisterBlock {
 public:
  std::vector<uint8_t> bytes = std::vector<uint8_t>(SENSOR_PIXELS, 0);
  uint16_t base = 300;
  uint16_t dpi = 0;
  uint16_t startPixel = 0;
  uint16_t pixelCount = 0;
  void Build(uint16_t start, uint16_t count, uint16_t forDpi);
  void Upload();
};

class LookupTables : public RegisterBlock {
 public:
  std::array<std::vector<uint8_t>, 3> tables{std::vector<uint8_t>(LOOKUP_ENTRIES),
                                             std::vector<uint8_t>(LOOKUP_ENTRIES),
                                             std::vector<uint8_t>(LOOKUP_ENTRIES)};
  void FillAll(uint8_t (*map)(uint32_t index));
  void Upload();
};
