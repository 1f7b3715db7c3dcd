/*
 * Fills a settings record with a complete default job: an 8-bit gray scan at 300 dpi with neutral
 * tone values. The frame depends on the scanner type, so the device type should be set before this
 * is called.
 */
#include "ScanSettings.h"

#include <cstring>

#include "DeviceType.h"

void SetDefaultSettings(ScanSettings* s) {
  // The record goes into job files whole: the fields nobody sets are zero.
  std::memset(s, 0, sizeof *s);
  s->imageType = IMAGE_TYPE_GRAY;
  s->pixelType = PIXEL_TYPE_ONE_CHANNEL;
  s->bitsPerSample = 8;
  s->scannerType = GetDeviceType();
  s->material = 1;
  s->noPixelUnit = 0;
  s->resolution = 300;
  s->reserved1 = 2000;
  s->reserved2 = 2000;
  struct Frame {
    uint16_t left, top, right, bottom;
  } frame = {1000, 1000, 3000, 3000};
  // Types 3 and 4 replace the general frame with their own.
  if (s->scannerType == 3) frame = {0, 216, 2000, 2000};
  if (s->scannerType == 4) frame = {0, 500, 5000, 4000};
  s->frameLeft = frame.left;
  s->frameTop = frame.top;
  s->frameRight = frame.right;
  s->frameBottom = frame.bottom;
  for (int c = 0; c < CHANNEL_SLOTS; ++c) {
    s->brightness[c] = 0;
    s->contrast[c] = 0;
    s->reserved4[c] = 0;
    s->shadow[c] = 0;
    // Gamma 1 with 0 and 255 as both input and output limits leaves the tones unchanged in every
    // channel slot.
    s->reserved5[c] = 1.0f;
    s->gamma[c] = 1.0f;
    s->highlight[c] = 255;
    s->outShadow[c] = 0;
    s->outHighlight[c] = 255;
  }
  s->threshold = 128;
  s->flip = 0;
  s->invert = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) s->curves[c] = 0;
  s->curveMode = CURVE_MODE_SPLINE;
}
