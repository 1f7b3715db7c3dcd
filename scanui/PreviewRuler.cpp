#include "PreviewRuler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CursorInfo.h"

int PixelUnitSpan(float areaWidth, int scanResolution) {
  const int pixels = static_cast<int>(areaWidth / 1000.0f * scanResolution);
  if (pixels < 5001) return 100;
  if (pixels <= 10000) return 200;
  return 500;
}

float RulerStep(int unit, const RulerScale& scale) {
  switch (UsableUnit(unit)) {
    case UNIT_CM:
    case UNIT_MM: return 393.7f;
    case UNIT_POINT: return 138.8f;
    case UNIT_PIXEL:
      return scale.scanResolution > 0
                 ? float(PixelUnitSpan(scale.areaWidth, scale.scanResolution)) / scale.scanResolution * 1000.0f
                 : 250.0f;
    default: return 250.0f;
  }
}

uint16_t RulerLabelEvery(int unit) {
  switch (UsableUnit(unit)) {
    case UNIT_CM:
    case UNIT_MM: return 5;
    case UNIT_POINT:
    case UNIT_PIXEL: return 10;
    default: return 4;
  }
}

namespace {

// The value written at tick n (position pos).
int labelValue(int unit, int n, const RulerScale& scale) {
  switch (UsableUnit(unit)) {
    case UNIT_CM: return n;
    case UNIT_MM: return n * 10;
    case UNIT_POINT: return n * 10;
    case UNIT_PIXEL: return n * PixelUnitSpan(scale.areaWidth, scale.scanResolution);
    // Whole inches: the tick's own index, since a position accumulated
    // from the first tick can fall a fraction short of the inch.
    default: return n / 4;
  }
}

}  // namespace

std::vector<RulerTick> RulerTicks(const PreviewRuler& ruler, bool vertical, const RulerScale& scale) {
  std::vector<RulerTick> ticks;
  if (ruler.length == 0 || scale.zoom <= 0) return ticks;
  const int unit = UsableUnit(ruler.unit);
  const float step = RulerStep(unit, scale);
  const int every = RulerLabelEvery(unit);
  auto pos = [&](int p) {
    const float q = vertical ? float(p + 1) : float(p);
    return q / ruler.length * scale.areaExtent / scale.zoom;
  };
  const int extent = vertical ? ruler.rect.bottom - ruler.rect.top : ruler.rect.right - ruler.rect.left;
  auto tickIndex = [&](float position) { return static_cast<int>((position + 0.5f) / step); };
  const float p0 = pos(ruler.first);
  const int k0 = unit == UNIT_INCH ? static_cast<int>(p0 + 0.5f) / 250 : static_cast<int>(int(p0 + 0.5f) / step);
  int i = 0;
  while (i < extent && tickIndex(pos(ruler.first + i)) <= k0) ++i;
  if (i >= extent) return ticks;
  // The pixel unit's vertical labels are too wide for the ruler: each but
  // the first is written downwards as a column of characters that starts
  // at the eighth short tick after the long tick before it.
  const bool columns = vertical && unit == UNIT_PIXEL;
  bool seenLong = false;
  int shortsSinceLong = 0, columnStart = -1;
  auto emit = [&](int offset, float position) {
    const int n = tickIndex(position);
    RulerTick t = {offset, n % every == 0, false, 0, false, -1};
    if (t.isLong) {
      t.labelled = true;
      t.label = labelValue(unit, n, scale);
      if (unit == UNIT_POINT && scale.zoom == 1 && t.label % 200 == 0) t.labelled = false;
      if (columns && seenLong && columnStart >= 0) t.columnAt = columnStart;
      seenLong = true;
      shortsSinceLong = 0;
      columnStart = -1;
    } else {
      if (++shortsSinceLong == 8 && seenLong) columnStart = offset;
      if ((unit == UNIT_CM && scale.zoom > 3) || (unit == UNIT_MM && scale.zoom > (vertical ? 8 : 3))) {
        t.labelled = true;
        t.label = labelValue(unit, n, scale);
      } else if (unit == UNIT_POINT && scale.zoom == 8 && n % every == every / 2) {
        // Halfway between two long ticks: the long tick's value + 50.
        t.half = true;
        t.labelled = true;
        t.label = labelValue(unit, n, scale);
      }
    }
    ticks.push_back(t);
  };
  float last = pos(ruler.first + i);
  emit(i, last);
  for (int p = ruler.first + i + 1; p <= ruler.last; ++p) {
    if (pos(p) - last > step) {
      last += step;
      emit(p - ruler.first, last);
    }
  }
  return ticks;
}

void RulerOrigin(uint16_t zoomedExtent, uint16_t maxExtent, int32_t areaStart, int32_t areaEnd, int32_t scroll,
                 int32_t visibleExtent, uint16_t* first, uint16_t* last) {
  const int32_t span = areaEnd - areaStart + 1;
  if (span <= 0 || maxExtent == 0) {
    *first = static_cast<uint16_t>(scroll);
    *last = static_cast<uint16_t>(scroll + visibleExtent - 1);
    return;
  }
  const uint32_t s = uint32_t(zoomedExtent) * maxExtent / uint32_t(span);
  const uint32_t origin = uint32_t(areaStart) * s / maxExtent;
  *first = static_cast<uint16_t>(origin + scroll);
  *last = static_cast<uint16_t>(*first + visibleExtent - 1);
}

void DrawRuler(HDC dc, const PreviewRuler& r, bool vertical, const std::vector<RulerTick>& ticks, HFONT font) {
  const RECT& b = r.rect;
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(LTGRAY_BRUSH));
  ::Rectangle(dc, b.left, b.top, b.right + 1, b.bottom + 1);
  HPEN dark = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  ::SelectObject(dc, dark);
  ::MoveToEx(dc, b.right - 1, b.top, nullptr);
  ::LineTo(dc, b.right - 1, b.bottom - 1);
  ::LineTo(dc, b.left - 1, b.bottom - 1);
  ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  ::MoveToEx(dc, b.left, b.bottom - 2, nullptr);
  ::LineTo(dc, b.left, b.top);
  ::LineTo(dc, b.right - 1, b.top);
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  HRGN clip = ::CreateRectRgn(b.left, b.top, b.right, b.bottom);
  ::SelectClipRgn(dc, clip);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  const bool pixelUnit = UsableUnit(r.unit) == UNIT_PIXEL;
  const int columnStep = std::max<int>(1, tm.tmHeight - tm.tmInternalLeading);
  // A label is written in one line only where that keeps it whole and clear
  // of the tick marks; else the horizontal ruler writes it left of its tick
  // and the vertical ruler as a column of characters left of the ticks.
  auto widthOf = [dc](const char* text, int n) {
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text, n, &size);
    return static_cast<int>(size.cx);
  };
  auto writeColumn = [&](int top, const char* text, int n) {
    top = std::min<int>(top, b.bottom - n * columnStep);
    top = std::max<int>(top, b.top);
    for (int c = 0; c < n; ++c) ::TextOutA(dc, b.right - 15, top + c * columnStep, text + c, 1);
  };
  for (const RulerTick& t : ticks) {
    char text[16];
    const int n = t.labelled ? std::snprintf(text, sizeof text, "%d", t.label) : 0;
    const int length = t.isLong ? (vertical ? 10 : 12) : t.half ? 7 : 5;
    if (!vertical) {
      const int x = b.left + t.offset;
      ::MoveToEx(dc, x, b.bottom - 1, nullptr);
      ::LineTo(dc, x, b.bottom - length);
      if (n) {
        // The pixel unit's labels stand higher than the others, but never
        // cut by the ruler's top; a label that would run past the ruler's
        // end stands left of its tick.
        const int ty = pixelUnit ? std::max<int>(b.top, b.bottom - 18) : b.bottom - 16;
        const int lx = pixelUnit ? x : x + 1;
        const int width = widthOf(text, n);
        ::TextOutA(dc, lx + width <= b.right ? lx : x - width, ty, text, n);
      }
    } else {
      const int y = b.top + t.offset;
      ::MoveToEx(dc, b.right - 1, y, nullptr);
      ::LineTo(dc, b.right - length, y);
      if (n && t.columnAt >= 0) {
        writeColumn(b.top + t.columnAt, text, n);
      } else if (n && b.right - 15 + widthOf(text, n) <= b.right - length) {
        int ty = y - tm.tmHeight / 2;
        ty = std::min<int>(ty, b.bottom - tm.tmHeight);
        ty = std::max<int>(ty, b.top);
        ::TextOutA(dc, b.right - 15, ty, text, n);
      } else if (n) {
        // Too wide beside its tick: a column centred on the tick, as a
        // label in one line is.
        writeColumn(y - n * columnStep / 2, text, n);
      }
    }
  }
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(clip);
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(dark);
}
