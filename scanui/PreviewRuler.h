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
  int label;     // the label's whole units
  int fraction;  // and its thousandths, written after a point: quarter inches, 2.5 cm, parts of a pixel
  int columnAt;  // where a label written as a column of characters starts; -1: one line at the tick
};

// What the tick walk needs besides the ruler.
struct RulerScale {
  float areaExtent;   // the image's area width (or height), thousandths of an inch
  int zoom;
  int scanResolution; // the current job's dpi
};

// Thousandths of the unit between the labels of a ruler that shows `shown`
// units (inches, cm, mm, points or pixels): the smallest of the unit's
// steps (inch: 1/8, 1/4, 1/2, 1; cm and mm: 1, 2.5, 5 times a power of ten;
// point and pixel: 1, 2, 5 times a power of ten, pixels down to a tenth)
// that leaves at most five labels, or the one finer where that would leave
// barely two, so that at least two stand; never more than the step of the
// whole page (1 inch, 5 cm, 50 mm, 100 points).
int RulerLabelStep(int unit, float shown);
// Thousandths of an inch per unit: inch, cm, mm, point, pixel at the dpi.
float RulerUnitSize(int unit, int scanResolution);
// Ticks between two labels, the first tick on the label: 4 for inches,
// 5 for cm and mm, 10 for points and pixels.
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
