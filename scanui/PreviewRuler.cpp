#include "PreviewRuler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "CursorInfo.h"

int PixelLabelTenths(float shown) {
  int tenths = 1;
  for (int decade = 1; decade <= 100000000; decade *= 10)
    for (int step : {1, 2, 5}) {
      tenths = step * decade;
      if (shown * 10.0f <= 5.0f * tenths) return tenths;
    }
  return tenths;
}

namespace {

// The scan pixels a ruler shows: the part of the area under its visible
// pixels, at the current job's resolution. The pixel unit is spaced by it,
// so that its labels stand at every zoom and resolution.
float shownPixels(const PreviewRuler& ruler, const RulerScale& scale) {
  if (ruler.length == 0 || scale.zoom <= 0 || ruler.last < ruler.first) return 0.0f;
  const float visible = float(ruler.last - ruler.first + 1) / ruler.length / scale.zoom;
  return visible * scale.areaExtent / 1000.0f * scale.scanResolution;
}

}  // namespace

float RulerStep(int unit, int scanResolution, int pixelTenths) {
  switch (UsableUnit(unit)) {
    case UNIT_CM:
    case UNIT_MM: return 393.7f;
    case UNIT_POINT: return 138.8f;
    // A tick every tenth of the labels' spacing.
    case UNIT_PIXEL: return scanResolution > 0 ? pixelTenths * 10.0f / scanResolution : 250.0f;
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

// The value written at tick n (position pos), and its tenths digit.
int labelValue(int unit, int n, int pixelTenths, int* tenth) {
  *tenth = 0;
  switch (UsableUnit(unit)) {
    case UNIT_CM: return n;
    case UNIT_MM: return n * 10;
    case UNIT_POINT: return n * 10;
    case UNIT_PIXEL: {
      const int tenths = n / RulerLabelEvery(unit) * pixelTenths;
      *tenth = tenths % 10;
      return tenths / 10;
    }
    // Whole inches: the tick's own index, since a position accumulated
    // from the first tick can fall a fraction short of the inch; the half
    // inch's tick is written with its ".5".
    default:
      *tenth = n % 4 == 2 ? 5 : 0;
      return n / 4;
  }
}

}  // namespace

std::vector<RulerTick> RulerTicks(const PreviewRuler& ruler, bool vertical, const RulerScale& scale) {
  std::vector<RulerTick> ticks;
  if (ruler.length == 0 || scale.zoom <= 0) return ticks;
  const int unit = UsableUnit(ruler.unit);
  // Without a resolution every place is pixel 0: no ticks to count.
  if (unit == UNIT_PIXEL && scale.scanResolution <= 0) return ticks;
  const float shown = shownPixels(ruler, scale);
  const int pixelTenths = PixelLabelTenths(shown);
  const float step = RulerStep(unit, scale.scanResolution, pixelTenths);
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
    RulerTick t = {offset, n % every == 0, false, 0, 0, false, -1};
    if (t.isLong) {
      t.labelled = true;
      t.label = labelValue(unit, n, pixelTenths, &t.tenth);
      if (unit == UNIT_POINT && scale.zoom == 1 && t.label % 200 == 0) t.labelled = false;
      if (columns && seenLong && columnStart >= 0) t.columnAt = columnStart;
      seenLong = true;
      shortsSinceLong = 0;
      columnStart = -1;
    } else {
      if (++shortsSinceLong == 8 && seenLong) columnStart = offset;
      // Down the ruler as across it: the ruler shows less than 50 mm at
      // zoom 8, so the millimetres' short ticks are labelled from zoom 4 on.
      if ((unit == UNIT_CM || unit == UNIT_MM) && scale.zoom > 3) {
        t.labelled = true;
        t.label = labelValue(unit, n, pixelTenths, &t.tenth);
      } else if (unit == UNIT_INCH && scale.zoom > 3 && n % every == every / 2) {
        // An inch spans more than the ruler shows at this zoom: the half
        // inch is labelled too, written with its ".5".
        t.half = true;
        t.labelled = true;
        t.label = labelValue(unit, n, pixelTenths, &t.tenth);
      } else if (unit == UNIT_POINT && scale.zoom == 8 && n % every == every / 2) {
        // Halfway between two long ticks: the long tick's value + 50.
        t.half = true;
        t.labelled = true;
        t.label = labelValue(unit, n, pixelTenths, &t.tenth);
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

namespace {

bool overlaps(const RECT& a, const RECT* b) {
  RECT common;
  return b && ::IntersectRect(&common, &a, b);
}

}  // namespace

std::vector<RulerLabel> RulerLabels(HDC dc, const PreviewRuler& r, bool vertical, const std::vector<RulerTick>& ticks,
                                    HFONT font, const RECT* keepClear) {
  std::vector<RulerLabel> labels;
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  const RECT& b = r.rect;
  const bool pixelUnit = UsableUnit(r.unit) == UNIT_PIXEL;
  const int height = tm.tmHeight, columnStep = std::max<int>(1, tm.tmHeight - tm.tmInternalLeading);
  auto widthOf = [dc](const char* text, int n) {
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text, n, &size);
    return static_cast<int>(size.cx);
  };
  // A place moved inside the ruler, keeping its size.
  auto inside = [&](RECT box) {
    if (vertical) {
      ::OffsetRect(&box, 0, std::min<int>(0, b.bottom - box.bottom));
      ::OffsetRect(&box, 0, std::max<int>(0, b.top - box.top));
    }
    return box;
  };
  for (const RulerTick& t : ticks) {
    if (!t.labelled) continue;
    RulerLabel label = {};
    label.length = t.tenth ? std::snprintf(label.text, sizeof label.text, "%d.%d", t.label, t.tenth)
                           : std::snprintf(label.text, sizeof label.text, "%d", t.label);
    const int n = label.length, width = widthOf(label.text, n);
    if (!vertical) {
      // A label starts a pixel right of its tick, clear of it. The pixel
      // unit's labels stand higher than the others, but never cut by the
      // ruler's top; a label that would run past the ruler's end stands
      // left of its tick, or is left out where it would cover the label
      // before it.
      const int x = b.left + t.offset;
      const int ty = pixelUnit ? std::max<int>(b.top, b.bottom - 18) : b.bottom - 16;
      const int left = x + 1 + width <= b.right ? x + 1 : x - width;
      if (left < x && !labels.empty() && left <= labels.back().box.right + 1) continue;
      label.box = RECT{left, ty, left + width, ty + height};
      labels.push_back(label);
      continue;
    }
    // Down the vertical ruler the places are tried in turn; the first that
    // stays whole inside the ruler, clear of the tick marks and of the
    // paper-length handle is taken. A label in one line fits beside its own
    // tick only when narrow; else it stands just above or below the tick,
    // clear of the short ticks; else it is written as a column of
    // characters left of the ticks.
    const int y = b.top + t.offset;
    const int x = b.right - 15;
    const int tickLength = t.isLong ? 10 : t.half ? 7 : 5;
    const RECT column = {x, 0, x + int(tm.tmMaxCharWidth), n * columnStep};
    std::vector<std::pair<RECT, bool>> places;
    if (t.columnAt >= 0) {
      RECT c = column;
      ::OffsetRect(&c, 0, b.top + t.columnAt);
      places.push_back({c, true});
    } else {
      if (x + width <= b.right - tickLength)
        places.push_back({RECT{x, y - height / 2, x + width, y - height / 2 + height}, false});
      if (x + width <= b.right - 5) {
        places.push_back({RECT{x, y - height, x + width, y}, false});
        places.push_back({RECT{x, y + 1, x + width, y + 1 + height}, false});
      }
      RECT c = column;
      ::OffsetRect(&c, 0, y - n * columnStep / 2);
      places.push_back({c, true});
    }
    // Above the handle, when every other place lies under it.
    if (keepClear) {
      RECT c = places.back().first;
      ::OffsetRect(&c, 0, keepClear->top - c.bottom);
      places.push_back({c, places.back().second});
    }
    // A label in one line reaches no tick mark on the rows it covers.
    auto clearOfTicks = [&](const RECT& box) {
      for (const RulerTick& other : ticks) {
        const int row = b.top + other.offset;
        const int reach = b.right - (other.isLong ? 10 : other.half ? 7 : 5);
        if (row >= box.top && row < box.bottom && box.right > reach) return false;
      }
      return true;
    };
    bool placed = false;
    for (const auto& place : places) {
      const RECT box = inside(place.first);
      if (overlaps(box, keepClear) || box.top < b.top || (!place.second && !clearOfTicks(box))) continue;
      label.box = box;
      label.column = place.second;
      placed = true;
      break;
    }
    if (!placed) {
      label.box = inside(places.front().first);
      label.column = places.front().second;
    }
    labels.push_back(label);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  return labels;
}

void DrawRuler(HDC dc, const PreviewRuler& r, bool vertical, const std::vector<RulerTick>& ticks, HFONT font,
               const RECT* keepClear) {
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
  const std::vector<RulerLabel> labels = RulerLabels(dc, r, vertical, ticks, font, keepClear);
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  HRGN clip = ::CreateRectRgn(b.left, b.top, b.right, b.bottom);
  ::SelectClipRgn(dc, clip);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  const int columnStep = std::max<int>(1, tm.tmHeight - tm.tmInternalLeading);
  for (const RulerTick& t : ticks) {
    const int length = t.isLong ? (vertical ? 10 : 12) : t.half ? 7 : 5;
    if (!vertical) {
      const int x = b.left + t.offset;
      ::MoveToEx(dc, x, b.bottom - 1, nullptr);
      ::LineTo(dc, x, b.bottom - length);
    } else {
      const int y = b.top + t.offset;
      ::MoveToEx(dc, b.right - 1, y, nullptr);
      ::LineTo(dc, b.right - length, y);
    }
  }
  for (const RulerLabel& l : labels) {
    if (!l.column) {
      ::TextOutA(dc, l.box.left, l.box.top, l.text, l.length);
      continue;
    }
    for (int c = 0; c < l.length; ++c) ::TextOutA(dc, l.box.left, l.box.top + c * columnStep, l.text + c, 1);
  }
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(clip);
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(dark);
}
