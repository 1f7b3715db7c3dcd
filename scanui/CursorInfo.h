// Where the cursor is on the scanner bed and the colour under it, as the
// preview publishes it for the scan information window, and the size of
// the image the current job would give.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ScanSettings.h"

struct CursorInfo {
  uint32_t outside;  // 1 while the cursor is outside the image
  int16_t pixelType;
  int16_t bitsPerPixel;
  int32_t zoomPercent;
  float x, y;  // in the ruler's unit
  uint32_t red, green, blue;
  const BYTE* loupe;
  uint32_t sizeKB;
  uint32_t tooLarge;  // the estimate exceeds 2^32 bytes
};

extern CursorInfo cursorInfo;

enum : int { LOUPE_BYTES = 25 * 25 * 3 };

// Ruler units; any other stored value counts as inch.
enum : int { UNIT_INCH = 0, UNIT_CM = 1, UNIT_MM = 2, UNIT_POINT = 3, UNIT_PIXEL = 4 };
inline int UsableUnit(int unit) { return unit >= UNIT_INCH && unit <= UNIT_PIXEL ? unit : UNIT_INCH; }

// 100 x zoom for 0..8 (zoom 0 as 1), 0 above.
int32_t ZoomPercent(int zoom);

// The job's image size in KB, and whether it passes 2^32 bytes.
void EstimateImageSize(const ScanSettings& settings, uint32_t* sizeKB, uint32_t* tooLarge);
