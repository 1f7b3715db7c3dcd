// The stored preview image run through the line pipeline again, so that
// the preview shows the current tone settings.
#pragma once
#include <cstdint>

// Offsets in the 64-byte header of a preview work file that describe its image.
enum : int {
  PREVIEW_SCANNER_TYPE_AT = 36,
  PREVIEW_PIXEL_TYPE_AT = 38,
  PREVIEW_BITS_AT = 40,
  PREVIEW_PIXELS_AT = 60,
  PREVIEW_LINES_AT = 62,
  PREVIEW_HEADER_SIZE = 64,
};

// destination receives the lines as the source holds them (pixels per line
// x channels bytes each). 1 done, 0 failed.
int ProcessPreviewImage(uint8_t* destination, const uint8_t* source, const uint8_t* descriptor);
