/*
 * Draws the preview's overlays straight onto a device context and works out where the mouse stands
 * against the area frame. Dotted lines, guide lines and the size label invert what is below them,
 * so a second call with the same arguments over unchanged pixels erases the first; dashed lines
 * overwrite instead. The frame functions set a clip region and hand each edge to a line function.
 * HitTestFrame adds a cursor to FrameZone's answer, and ClampToScanArea cuts an area's far edges
 * to the scanner's maximum.
 */
#include "PreviewFrames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "WinApp.h"

namespace {

// Swaps the lowest quarter of the range with the highest and the two middle quarters with each
// other: 10 becomes 202 and 202 becomes 10, 100 becomes 164 and 164 becomes 100. Each value moves
// by at least 64, and a second call restores it.
BYTE reversible(BYTE c) {
  if (c < 64) return BYTE(c + 192);
  if (c < 128) return BYTE(c + 64);
  if (c < 192) return BYTE(c - 64);
  return BYTE(c - 192);
}

// Palette displays (and true-colour ones, which report -1) take the pen
// mix; others are recoloured pixel by pixel.
bool usePenMix(HDC dc) { return static_cast<int>(::GetDeviceCaps(dc, NUMCOLORS)) <= 256; }

// Outside the clip region GetPixel returns CLR_INVALID, but SetPixel draws nothing there either.
void reversePixel(HDC dc, int x, int y) { ::SetPixel(dc, x, y, ReversibleColor(::GetPixel(dc, x, y))); }

// Dashes of `length` pixels every `every` pixels along a horizontal or
// vertical line, from the lower coordinate up to the higher one.
void reversibleDashes(HDC dc, int x1, int y1, int x2, int y2, int every, int penLength, int pixelLength) {
  const bool horizontal = y1 == y2;
  if (!horizontal && x1 != x2) return;
  const int fixed = horizontal ? y1 : x1;
  // Sorting the ends makes the dash pattern start at the same pixel whichever way round the line
  // is given, so it can be erased with its ends swapped.
  const int from = horizontal ? std::min(x1, x2) : std::min(y1, y2);
  const int to = horizontal ? std::max(x1, x2) : std::max(y1, y2);
  if (from == to) return;
  if (usePenMix(dc)) {
    // R2_NOT inverts the screen whatever the pen's colour. LineTo leaves out its end point: from 0
    // to 22 with a dash of 4 every 10 pixels, the dashes are 0 to 3, 10 to 13 and 20 to 21.
    const int old = ::SetROP2(dc, R2_NOT);
    for (int v = from; v < to; v += every) {
      const int end = std::min(v + penLength, to);
      if (horizontal) {
        ::MoveToEx(dc, v, fixed, nullptr);
        ::LineTo(dc, end, fixed);
      } else {
        ::MoveToEx(dc, fixed, v, nullptr);
        ::LineTo(dc, fixed, end);
      }
    }
    ::SetROP2(dc, old);
    return;
  }
  for (int v = from; v < to; v += every) {
    // Unlike LineTo, this route includes the pixel at the line's end; frameEdges leaves room for
    // either.
    for (int i = 0; i < pixelLength && v + i <= to; ++i) {
      if (horizontal)
        reversePixel(dc, v + i, fixed);
      else
        reversePixel(dc, fixed, v + i);
    }
  }
}

// The four edges of a frame through line(x1, y1, x2, y2).
template <typename Line>
void frameEdges(const RECT& f, Line line) {
  // The edges are shortened so that they do not share a corner, since a pixel inverted twice would
  // vanish from the frame. For a frame from 0 to 10 the top edge is given as 0 to 8, the bottom as
  // 9 to 1, the right as 0 to 8 and the left as 9 to 1. Right and bottom are exclusive, hence the
  // - 1.
  if (f.left != f.right) {
    line(f.left, f.top, f.right - 2, f.top);
    line(f.right - 1, f.bottom - 1, f.left + 1, f.bottom - 1);
  }
  if (f.top != f.bottom) {
    line(f.right - 1, f.top, f.right - 1, f.bottom - 2);
    line(f.left, f.bottom - 1, f.left, f.top + 1);
  }
}

// Selects the clip region a pixel larger than clip, and removes it again.
struct FrameClip {
  HDC dc;
  HRGN region;
  FrameClip(HDC d, const RECT& clip) : dc(d) {
    region = ::CreateRectRgn(clip.left - 1, clip.top - 1, clip.right + 1, clip.bottom + 1);
    ::SelectClipRgn(dc, region);
  }
  // Clears the dc's clip region altogether; one the caller had selected before does not come back.
  // SelectClipRgn works on a copy, so the region can be deleted here.
  ~FrameClip() {
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(region);
  }
};

}  // namespace

COLORREF ReversibleColor(COLORREF color) {
  return RGB(reversible(GetRValue(color)), reversible(GetGValue(color)), reversible(GetBValue(color)));
}

void DrawDottedLine(HDC dc, int x1, int y1, int x2, int y2) { reversibleDashes(dc, x1, y1, x2, y2, 10, 4, 5); }

void DrawGuideLine(HDC dc, int x1, int y1, int x2, int y2) { reversibleDashes(dc, x1, y1, x2, y2, 4, 1, 2); }

// Repeats every ten pixels: five of the first colour, one left as the image shows it, four of the
// second. Changing phase swaps the colours, and calls that alternate it make the dashes seem to
// march. Removing the line takes a repaint of the image.
void DrawDashedLine(HDC dc, int x1, int y1, int x2, int y2, unsigned phase) {
  const bool horizontal = y1 == y2;
  if (!horizontal && x1 != x2) return;
  const int fixed = horizontal ? y1 : x1;
  const int from = horizontal ? std::min(x1, x2) : std::min(y1, y2);
  const int to = horizontal ? std::max(x1, x2) : std::max(y1, y2);
  const COLORREF a = phase ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const COLORREF b = phase ? RGB(255, 255, 255) : RGB(0, 0, 0);
  for (int v = from; v < to; ++v) {
    const int i = (v - from) % 10;
    if (i == 5) continue;
    const COLORREF c = i < 5 ? a : b;
    if (horizontal)
      ::SetPixel(dc, v, fixed, c);
    else
      ::SetPixel(dc, fixed, v, c);
  }
}

void DrawRubberFrame(HDC dc, const RECT& frame, const RECT& clip) {
  FrameClip c(dc, clip);
  frameEdges(frame, [dc](int x1, int y1, int x2, int y2) { DrawDottedLine(dc, x1, y1, x2, y2); });
}

void DrawDashedFrame(HDC dc, const RECT& frame, const RECT& clip, unsigned phase) {
  FrameClip c(dc, clip);
  frameEdges(frame, [dc, phase](int x1, int y1, int x2, int y2) { DrawDashedLine(dc, x1, y1, x2, y2, phase); });
}

void DrawGuides(HDC dc, int x, int y, const RECT& imageRect, unsigned mode) {
  switch (mode) {
    case 1:
      // Runs from just before the image back towards the window's edge: with imageRect.left 17 the
      // line goes from 1 up to 16, across the strip beside the image.
      DrawGuideLine(dc, imageRect.left - 1, y, 1, y);
      DrawGuideLine(dc, x, imageRect.top - 1, x, 2);
      break;
    case 2:
      DrawGuideLine(dc, imageRect.left, y, imageRect.right, y);
      break;
    case 3:
      DrawGuideLine(dc, x, imageRect.top, x, imageRect.bottom);
      break;
    default:
      break;
  }
}

int FrameZone(const RECT& f, POINT p, const RECT& bounds) {
  const int x = p.x, y = p.y;
  if (x > bounds.right || x < bounds.left || y > bounds.bottom || y < bounds.top) return ZONE_OUTSIDE;
  const int m = 5;
  // Inside starts more than 5 pixels from each edge, while near means less than 5. With the left
  // edge at 100, x from 96 to 104 is near it, 106 can be inside, and 105 is neither.
  if (f.left + m < x && x < f.right - m && f.top + m < y && y < f.bottom - m) return ZONE_INSIDE;
  const bool nearLeft = std::abs(x - f.left) < m, nearRight = std::abs(x - f.right) < m;
  const bool nearTop = std::abs(y - f.top) < m, nearBottom = std::abs(y - f.bottom) < m;
  // Corners come before sides, because a point near a corner can also pass a side's test. In a
  // frame so small that several corners match, the top left one wins.
  if (nearLeft && nearTop) return ZONE_TOP_LEFT;
  if (nearRight && nearTop) return ZONE_TOP_RIGHT;
  if (nearRight && nearBottom) return ZONE_BOTTOM_RIGHT;
  if (nearLeft && nearBottom) return ZONE_BOTTOM_LEFT;
  if (nearLeft && f.top < y && y < f.bottom) return ZONE_LEFT;
  if (nearRight && f.top < y && y < f.bottom) return ZONE_RIGHT;
  if (nearTop && f.left < x && x < f.right) return ZONE_TOP;
  if (nearBottom && f.left < x && x < f.right) return ZONE_BOTTOM;
  return ZONE_NONE;
}

int HitTestFrame(HWND window, const RECT& frame, POINT point, const RECT& bounds) {
  const int zone = FrameZone(frame, point, bounds);
  HCURSOR cursor = nullptr;
  switch (zone) {
    case ZONE_OUTSIDE: return zone;
    case ZONE_INSIDE: cursor = ::LoadCursorA(nullptr, IDC_SIZEALL); break;
    case ZONE_TOP_LEFT:
    case ZONE_BOTTOM_RIGHT: cursor = ::LoadCursorA(nullptr, IDC_SIZENWSE); break;
    case ZONE_TOP_RIGHT:
    case ZONE_BOTTOM_LEFT: cursor = ::LoadCursorA(nullptr, IDC_SIZENESW); break;
    case ZONE_LEFT:
    case ZONE_RIGHT: cursor = ::LoadCursorA(nullptr, IDC_SIZEWE); break;
    case ZONE_TOP:
    case ZONE_BOTTOM: cursor = ::LoadCursorA(nullptr, IDC_SIZENS); break;
    default: cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_FRAME_TOOL_CURSOR)); break;
  }
  // The cursor belongs to the window class, so all windows of that class share the change. If
  // loading failed, the previous cursor stays.
  if (window && cursor) ::SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  return zone;
}

int ClampToScanArea(RECT& r, int kind, int maxWidth, int maxLength) {
  const RECT whole = {0, 0, maxWidth - 1, maxLength - 1};
  if (r.left > maxWidth || r.top > maxLength || kind == AreaKindWhole) {
    r = whole;
    return AreaKindWhole;
  }
  int result = kind;
  // The last valid coordinate is the maximum less one: with maxWidth 8500 a right edge of 8500
  // becomes 8499. After a cut the area no longer matches the kind passed in, so it becomes custom.
  if (r.right >= maxWidth) {
    r.right = maxWidth - 1;
    result = AreaKindCustom;
  }
  if (r.bottom >= maxLength) {
    r.bottom = maxLength - 1;
    result = AreaKindCustom;
  }
  // The preview maps through the area's width and height: an empty area
  // would divide by zero.
  if (r.right <= r.left || r.bottom <= r.top) {
    r = whole;
    return AreaKindWhole;
  }
  return result;
}

// Draws the text into a one-bit bitmap and combines that with the screen by exclusive or. Erasing
// needs the same numbers, font and position. On an early return placed is not written.
void DrawSizeLabel(HDC dc, int x, int y, int width, int height, const RECT& imageRect, int zoom, POINT* placed) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%dx%d ", width, height);
  HDC memory = ::CreateCompatibleDC(dc);
  if (!memory) return;
  // The memory dc starts with a default font; it takes over the target's, so that the measured
  // size is that of the text drawn.
  HGDIOBJ oldFont = ::SelectObject(memory, ::GetCurrentObject(dc, OBJ_FONT));
  SIZE extent;
  if (!::GetTextExtentPoint32A(memory, text, length, &extent) || extent.cx <= 0 || extent.cy <= 0) {
    ::SelectObject(memory, oldFont);
    ::DeleteDC(memory);
    return;
  }
  HBITMAP bitmap = ::CreateBitmap(extent.cx, extent.cy, 1, 1, nullptr);
  if (!bitmap) {
    ::SelectObject(memory, oldFont);
    ::DeleteDC(memory);
    return;
  }
  HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
  ::SetTextColor(memory, RGB(255, 255, 255));
  ::SetBkColor(memory, RGB(0, 0, 0));
  const RECT box = {0, 0, extent.cx, extent.cy};
  ::ExtTextOutA(memory, 0, 0, ETO_CLIPPED | ETO_OPAQUE, &box, text, length, nullptr);
  int right = imageRect.right, bottom = imageRect.bottom;
  if (zoom > 1) {
    right -= ::GetSystemMetrics(SM_CXHSCROLL);
    bottom -= ::GetSystemMetrics(SM_CYVSCROLL);
  }
  // For x 300, a right limit of 400 and a text 60 wide, the label starts at 300 - 64 = 236. The
  // clamp to 0 comes last, so near the top or left edge the label may cover the point itself.
  x = std::min(x, right) - (extent.cx + 4);
  y = std::min(y, bottom) - (extent.cy + 2);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // A monochrome source takes the destination's text and background
  // colours: black and white make the set bits invert the screen.
  const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
  ::BitBlt(dc, x, y, extent.cx, extent.cy, memory, 0, 0, SRCINVERT);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  if (placed) *placed = POINT{x, y};
  ::SelectObject(memory, oldBitmap);
  ::SelectObject(memory, oldFont);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}
