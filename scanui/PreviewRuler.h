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
  int tenth;     // the label's tenths, written after a point: half inches, parts of a pixel
  bool half;     // a labelled mid tick: points at zoom 8 (value + 50), inches above zoom 3 ("n.5")
  int columnAt;  // where a label written as a column of characters starts; -1: one line at the tick
};

// What the tick walk needs besides the ruler.
struct RulerScale {
  float areaExtent;   // the image's area width (or height), thousandths of an inch
  int zoom;
  int scanResolution; // the current job's dpi
};

// Tenths of a pixel between the pixel unit's labels on a ruler that shows
// `shown` pixels: the smallest of 1, 2, 5, 10, 20, 50, ... that leaves at
// most five labels, so that more than two stand. A tick every tenth of it.
int PixelLabelTenths(float shown);
// The unit's tick step in thousandths of an inch (the pixel unit's a tenth
// of the spacing of its labels), and its long-tick spacing.
float RulerStep(int unit, int scanResolution, int pixelTenths);
uint16_t RulerLabelEvery(int unit);
// The ticks of one ruler, in order.
std::vector<RulerTick> RulerTicks(const PreviewRuler& ruler, bool vertical, const RulerScale& scale);
// first and last of a ruler: the area's start (scanner pixels of the zoomed
// image) plus the scroll position. Products are formed in 32 bits.
void RulerOrigin(uint16_t zoomedExtent, uint16_t maxExtent, int32_t areaStart, int32_t areaEnd, int32_t scroll,
                 int32_t visibleExtent, uint16_t* first, uint16_t* last);
// Where a ruler's labels stand, in the ruler's device coordinates: each
// whole inside the ruler, clear of the tick marks and of keepClear (the
// paper-length handle, or null) where the ruler leaves room.
struct RulerLabel {
  RECT box;
  bool column;  // written downwards, a character a line
  char text[16];
  int length;
};
std::vector<RulerLabel> RulerLabels(HDC dc, const PreviewRuler& ruler, bool vertical,
                                    const std::vector<RulerTick>& ticks, HFONT font, const RECT* keepClear);
// Background, edges, ticks and labels of one ruler.
void DrawRuler(HDC dc, const PreviewRuler& ruler, bool vertical, const std::vector<RulerTick>& ticks, HFONT font,
               const RECT* keepClear = nullptr);
