// One page's geometry, worked out by the scan command from the scan record.
#pragma once
#include <cstdint>

#include "DriverParams.h"

enum ColourMode : uint8_t { COLOUR_MODE_GREY = 8, COLOUR_MODE_COLOUR = 10 };

struct ScanGeometry {
  uint16_t requestedDpi = 0;
  uint16_t dpi = 0;  // requested, limited to the sensor's 300
  uint16_t baseDpi = 300;
  uint8_t verticalMode = 3;
  uint8_t colourMode = COLOUR_MODE_GREY;
  uint16_t pixelsPerLine = 0;
  uint32_t lineBytes = 0;
  uint16_t lineCount = 0;
  uint16_t linesRemaining = 0;
  uint16_t startPixel = 0;
  uint16_t startLine = 0;
  uint32_t motorLength = 0;
  bool transparencyOffset = false;

  bool colour() const { return colourMode == COLOUR_MODE_COLOUR; }

  // All sizes in thousandths of an inch; integer, truncating arithmetic.
  static ScanGeometry FromScanRecord(const DriverScanParams& p) {
    ScanGeometry g;
    g.requestedDpi = p.resolution;
    g.dpi = p.resolution < 300 ? p.resolution : 300;
    if (g.dpi > 200) {
      g.verticalMode = 3;
      g.baseDpi = 300;
    } else if (g.dpi > 100) {
      g.verticalMode = 2;
      g.baseDpi = 200;
    } else {
      g.verticalMode = 1;
      g.baseDpi = 100;
    }
    // A frame whose far edge lies before its near edge is empty.
    const uint32_t height = p.areaBottom > p.areaTop ? p.areaBottom - p.areaTop : 0;
    const uint32_t width = p.areaRight > p.areaLeft ? p.areaRight - p.areaLeft : 0;
    g.motorLength = height * 300 / 1000 + 30;
    g.lineCount = static_cast<uint16_t>(height * g.requestedDpi / 1000);
    g.pixelsPerLine = static_cast<uint16_t>(width * g.dpi / 1000);
    g.transparencyOffset = p.material == MATERIAL_TRANSPARENCY;
    if (p.bitsPerSample >= 8 && p.pixelType == PIXEL_TYPE_RGB) {
      g.colourMode = COLOUR_MODE_COLOUR;
      g.lineBytes = 3u * g.pixelsPerLine;
    } else {
      g.colourMode = COLOUR_MODE_GREY;
      g.lineBytes = g.pixelsPerLine;
    }
    g.startPixel = static_cast<uint16_t>(uint32_t(p.areaLeft) * 300 / 1000);
    g.startLine = static_cast<uint16_t>(uint32_t(p.areaTop) * 300 / 1000 + (g.transparencyOffset ? 250 : 0));
    g.linesRemaining = g.lineCount;
    return g;
  }
};
