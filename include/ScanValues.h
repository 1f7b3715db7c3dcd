// Values of the pixel type and material words, shared by the scan settings
// and the driver's scan record.
#pragma once
#include <cstdint>

enum : uint16_t {
  PIXEL_TYPE_ONE_CHANNEL = 1,
  PIXEL_TYPE_RGB = 14,
  MATERIAL_TRANSPARENCY = 4,  // on the scan record; in the settings above 0 means the adapter
};

// Samples a pixel of the pixel type carries.
constexpr int channelsOf(uint16_t pixelType) { return pixelType == PIXEL_TYPE_RGB ? 3 : 1; }
