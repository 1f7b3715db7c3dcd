// What the preview publishes about the mouse and the current frame for the
// scan information window: one block for the process, written by the
// preview, read by that window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ScanSettings.h"

struct CursorInfo {
  uint32_t outside;  // 1 while the cursor is outside the image
  int16_t pixelType;
  int16_t bitsPerPixel;
  int32_t zoomPercent;
  float x, y;  // the cursor on the bed, in the ruler's unit
  uint32_t red, green, blue;
  BYTE* loupe;
  uint32_t sizeKB;    // the current job's image, in units of 1024 bytes
  uint32_t tooLarge;  // 1 when that image would pass 4 GB
};

extern CursorInfo cursorInfo;

// The size of the image the settings would give, into sizeKB and tooLarge.
void EstimateImageSize(const ScanSettings& settings, CursorInfo& info);
