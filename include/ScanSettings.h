// One scan's settings: the record a scan job keeps, that job and preset
// files store byte for byte, and that the scanner dialog edits in place.
// Packed, little-endian, 164 bytes on every width.
#pragma once
#include <cstdint>

#include "RecordLayout.h"
#include "ScanValues.h"

// Per-channel arrays: master, red, green, blue and one spare.
enum ToneChannel : int {
  CHANNEL_MASTER = 0,
  CHANNEL_RED = 1,
  CHANNEL_GREEN = 2,
  CHANNEL_BLUE = 3,
  CHANNEL_COUNT = 4,
  CHANNEL_SLOTS = 5,
};

enum : uint16_t {
  IMAGE_TYPE_COLOUR = 0,
  IMAGE_TYPE_GRAY = 2,
  IMAGE_TYPE_LINE_ART = 4,
  IMAGE_TYPE_HALFTONE_FIRST = 5,
  IMAGE_TYPE_HALFTONE_LAST = 16,
};

enum CurveMode : int16_t {
  CURVE_MODE_SPLINE = 0,
  CURVE_MODE_SEGMENTS = 1,
  CURVE_MODE_GAMMA = 2,
};

#pragma pack(push, 1)
struct ScanSettings {
  uint16_t imageType;
  uint16_t pixelType;
  uint16_t bitsPerSample;
  uint16_t scannerType;
  uint16_t material;
  uint16_t noPixelUnit;
  uint16_t resolution;
  uint16_t reserved1;
  uint16_t reserved2;
  uint16_t frameLeft;  // thousandths of an inch
  uint16_t frameTop;
  uint16_t frameRight;
  uint16_t frameBottom;
  uint16_t reserved3;
  int16_t brightness[CHANNEL_SLOTS];
  int16_t contrast[CHANNEL_SLOTS];
  int16_t reserved4[CHANNEL_SLOTS];
  int16_t shadow[CHANNEL_SLOTS];
  float reserved5[CHANNEL_SLOTS];
  float gamma[CHANNEL_SLOTS];
  int16_t highlight[CHANNEL_SLOTS];
  int16_t outShadow[CHANNEL_SLOTS];
  int16_t outHighlight[CHANNEL_SLOTS];
  int16_t threshold;
  uint16_t flip;
  uint16_t reserved6;
  uint16_t invert;
  // The job's point lists per channel, as keys the engine resolves to live
  // lists (CHandleList::FromKey); 0 is none. Keys keep the record the same
  // size on every width, and a key from a file can never reach freed memory.
  uint32_t curves[CHANNEL_COUNT];
  int16_t curveMode;
};
#pragma pack(pop)
KEST_LAYOUT(ScanSettings, 164, 164);
KEST_OFFSET(ScanSettings, scannerType, 6, 6);
KEST_OFFSET(ScanSettings, resolution, 12, 12);
KEST_OFFSET(ScanSettings, frameLeft, 18, 18);
KEST_OFFSET(ScanSettings, reserved3, 26, 26);
KEST_OFFSET(ScanSettings, brightness, 28, 28);
KEST_OFFSET(ScanSettings, contrast, 38, 38);
KEST_OFFSET(ScanSettings, shadow, 58, 58);
KEST_OFFSET(ScanSettings, reserved5, 68, 68);
KEST_OFFSET(ScanSettings, gamma, 88, 88);
KEST_OFFSET(ScanSettings, highlight, 108, 108);
KEST_OFFSET(ScanSettings, outShadow, 118, 118);
KEST_OFFSET(ScanSettings, outHighlight, 128, 128);
KEST_OFFSET(ScanSettings, threshold, 138, 138);
KEST_OFFSET(ScanSettings, invert, 144, 144);
KEST_OFFSET(ScanSettings, curves, 146, 146);
KEST_OFFSET(ScanSettings, curveMode, 162, 162);

// Fills every field with its default, the frame by the current device type;
// curves none; the fields without a default (reserved3, reserved6) zero.
// Defined by the engine.
void SetDefaultSettings(ScanSettings* settings);
