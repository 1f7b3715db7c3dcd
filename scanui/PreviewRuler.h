// The two rulers along the preview image, in inch, cm, mm, point or pixels
// at the scan resolution: where their ticks fall and how they are drawn.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

struct PreviewRuler {
  uint16_t unit;        // 0 inch, 1 cm, 2 mm, 3 point, 4 pixel
  uint16_t length;      // the image's width or height in pixels; 0 without an image
  uint16_t first, last; // the first and last visible zoomed pixel under the ruler
  uint16_t labelEvery;  // a long tick every labelEvery ticks
  RECT rect;
};

struct RulerTick {
  int offset;  // from the ruler's left (or top) edge
  bool isLong;
  bool labelled;
  int label;
  bool half;     // the point unit's labelled mid tick at zoom 8
  int columnAt;  // where a label written as a column of characters starts; -1: one line at the tick
};

// What the tick walk needs besides the ruler.
struct RulerScale {
  float areaExtent;   // the image's area width (or height), thousandths of an inch
  float areaWidth;    // the area's width, for the pixel unit's span
  int zoom;
  int scanResolution; // the current job's dpi
};

// Pixels between the pixel unit's ticks: 100, 200 or 500 by the area's
// width in pixels at the scan resolution.
int PixelUnitSpan(float areaWidth, int scanResolution);
// The unit's tick step in thousandths of an inch, and its long-tick spacing.
float RulerStep(int unit, const RulerScale& scale);
uint16_t RulerLabelEvery(int unit);
// The ticks of one ruler, in order.
std::vector<RulerTick> RulerTicks(const PreviewRuler& ruler, bool vertical, const RulerScale& scale);
// first and last of a ruler: the area's start (scanner pixels of the zoomed
// image) plus the scroll position. Products are formed in 32 bits.
void RulerOrigin(uint16_t zoomedExtent, uint16_t maxExtent, int32_t areaStart, int32_t areaEnd, int32_t scroll,
                 int32_t visibleExtent, uint16_t* first, uint16_t* last);
// Background, edges, ticks and labels of one ruler.
void DrawRuler(HDC dc, const PreviewRuler& ruler, bool vertical, const std::vector<RulerTick>& ticks, HFONT font);
