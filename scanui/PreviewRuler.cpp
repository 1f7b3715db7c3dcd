#include "PreviewRuler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "CursorInfo.h"

namespace {

// The unit's label steps, thousandths of the unit, fine to coarse; the last
// is the whole page's.
std::vector<int> labelSteps(int unit) {
  switch (UsableUnit(unit)) {
    case UNIT_CM: return {100, 250, 500, 1000, 2500, 5000};
    case UNIT_MM: return {1000, 2500, 5000, 10000, 25000, 50000};
    case UNIT_POINT: return {1000, 2000, 5000, 10000, 20000, 50000, 100000};
    case UNIT_PIXEL: {
      std::vector<int> steps;
      for (int decade = 100; decade <= 100000000; decade *= 10)
        for (int step : {1, 2, 5}) steps.push_back(step * decade);
      return steps;
    }
    default: return {125, 250, 500, 1000};
  }
}

// The units a ruler shows: the part of the area under its visible pixels.
float shownUnits(const PreviewRuler& ruler, const RulerScale& scale, float unitSize) {
  if (ruler.length == 0 || scale.zoom <= 0 || ruler.last < ruler.first || unitSize <= 0) return 0.0f;
  const float visible = float(ruler.last - ruler.first + 1) / ruler.length / scale.zoom;
  return visible * scale.areaExtent / unitSize;
}

}  // namespace

int RulerLabelStep(int unit, float shown) {
  const std::vector<int> steps = labelSteps(unit);
  for (size_t i = 0; i < steps.size(); ++i) {
    if (shown * 1000.0f > 5.0f * steps[i]) continue;
    // Steps grow by up to 2.5 times: where that leaves barely two steps on
    // the ruler, the second label could fall a pixel past its end, so the
    // finer step is taken (at most five and a half).
    if (i > 0 && shown * 1000.0f < 2.2f * steps[i]) return steps[i - 1];
    return steps[i];
  }
  return steps.back();
}

float RulerUnitSize(int unit, int scanResolution) {
  switch (UsableUnit(unit)) {
    case UNIT_CM: return 393.7f;
    case UNIT_MM: return 39.37f;
    case UNIT_POINT: return 13.88f;
    case UNIT_PIXEL: return scanResolution > 0 ? 1000.0f / scanResolution : 0.0f;
    default: return 1000.0f;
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

std::vector<RulerTick> RulerTicks(const PreviewRuler& ruler, bool vertical, const RulerScale& scale) {
  std::vector<RulerTick> ticks;
  if (ruler.length == 0 || scale.zoom <= 0) return ticks;
  const int unit = UsableUnit(ruler.unit);
  // Without a resolution every place is pixel 0: no ticks to count.
  const float unitSize = RulerUnitSize(unit, scale.scanResolution);
  if (unitSize <= 0) return ticks;
  // Labels as close as what the ruler shows asks for; ticks between them.
  const int labelStep = RulerLabelStep(unit, shownUnits(ruler, scale, unitSize));
  const int every = RulerLabelEvery(unit);
  const float step = labelStep / 1000.0f * unitSize / every;
  const bool wholePage = labelStep == labelSteps(unit).back();
  auto pos = [&](int p) {
    const float q = vertical ? float(p + 1) : float(p);
    return q / ruler.length * scale.areaExtent / scale.zoom;
  };
  const int extent = vertical ? ruler.rect.bottom - ruler.rect.top : ruler.rect.right - ruler.rect.left;
  auto tickIndex = [&](float position) { return static_cast<int>((position + 0.5f) / step); };
  const float p0 = pos(ruler.first);
  const int k0 = static_cast<int>(int(p0 + 0.5f) / step);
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
    RulerTick t = {offset, n % every == 0, false, 0, 0, -1};
    if (t.isLong) {
      // The value from the tick's own index, since a position accumulated
      // from the first tick can fall a fraction short of it.
      const long long value = static_cast<long long>(n / every) * labelStep;
      t.labelled = true;
      t.label = static_cast<int>(value / 1000);
      t.fraction = static_cast<int>(value % 1000);
      // The whole page in points labels every other hundred.
      if (unit == UNIT_POINT && scale.zoom == 1 && wholePage && t.label % 200 == 0) t.labelled = false;
      if (columns && seenLong && columnStart >= 0) t.columnAt = columnStart;
      seenLong = true;
      shortsSinceLong = 0;
      columnStart = -1;
    } else if (++shortsSinceLong == 8 && seenLong) {
      columnStart = offset;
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
    label.length = std::snprintf(label.text, sizeof label.text, "%d", t.label);
    if (t.fraction) {
      // The fraction's digits, without trailing zeros.
      int digits = std::snprintf(label.text + label.length, sizeof label.text - label.length, ".%03d", t.fraction);
      while (digits > 1 && label.text[label.length + digits - 1] == '0') --digits;
      label.length += digits;
      label.text[label.length] = '\0';
    }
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
    const int tickLength = t.isLong ? 10 : 5;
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
        const int reach = b.right - (other.isLong ? 10 : 5);
        if (row >= box.top && row < box.bottom && box.right > reach) return false;
      }
      return true;
    };
    // Nor does it cover the label before it, which a label pushed up from
    // the ruler's end could.
    auto coversPrevious = [&](const RECT& box) { return !labels.empty() && overlaps(box, &labels.back().box); };
    bool placed = false;
    for (const auto& place : places) {
      const RECT box = inside(place.first);
      if (overlaps(box, keepClear) || box.top < b.top || (!place.second && !clearOfTicks(box)) || coversPrevious(box))
        continue;
      label.box = box;
      label.column = place.second;
      placed = true;
      break;
    }
    if (!placed) {
      label.box = inside(places.front().first);
      label.column = places.front().second;
      if (coversPrevious(label.box)) continue;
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
    const int length = t.isLong ? (vertical ? 10 : 12) : 5;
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
