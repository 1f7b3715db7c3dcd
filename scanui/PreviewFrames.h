// What the preview draws over its image without repainting it: reversible
// dotted lines, guide lines and the size label (drawn twice they vanish),
// the marching black-and-white frame, the frame hit test with its cursors,
// and the clamp of an area to the scanner's maximum.
#pragma once
#include <windows.h>

#include <cstdint>

// Hit zones of a point against a frame.
enum : int {
  ZONE_NONE = 0,
  ZONE_INSIDE = 1,
  ZONE_TOP_LEFT = 2,
  ZONE_TOP_RIGHT = 3,
  ZONE_BOTTOM_RIGHT = 4,
  ZONE_BOTTOM_LEFT = 5,
  ZONE_LEFT = 6,
  ZONE_RIGHT = 7,
  ZONE_TOP = 8,
  ZONE_BOTTOM = 9,
  ZONE_OUTSIDE = 10,
};

// Area kinds of [Preview] "Preview Area".
enum : int { AreaKindWhole = 4053, AreaKindCustom = 4054 };

enum : UINT { IDC_FRAME_TOOL_CURSOR = 330 };

// Each channel moved by half its range, so the colour always differs
// clearly from the old one; its own inverse.
COLORREF ReversibleColor(COLORREF color);

// Horizontal or vertical lines only; others draw nothing.
void DrawDottedLine(HDC dc, int x1, int y1, int x2, int y2);
void DrawGuideLine(HDC dc, int x1, int y1, int x2, int y2);
// Not reversible: black dashes first when phase is nonzero, else white.
void DrawDashedLine(HDC dc, int x1, int y1, int x2, int y2, unsigned phase);

void DrawRubberFrame(HDC dc, const RECT& frame, const RECT& clip);
void DrawDashedFrame(HDC dc, const RECT& frame, const RECT& clip, unsigned phase);
// Mode 1 marks on the rulers, 2 a horizontal line, 3 a vertical line.
void DrawGuides(HDC dc, int x, int y, const RECT& imageRect, unsigned mode);

// The zone of point; sets the window class cursor (except for ZONE_OUTSIDE).
int HitTestFrame(HWND window, const RECT& frame, POINT point, const RECT& bounds);
// The zone alone.
int FrameZone(const RECT& frame, POINT point, const RECT& bounds);

// Cuts rect (thousandths of an inch) to the scanner's maximum; the kind it
// then has. An area left with no width or height becomes the whole area.
int ClampToScanArea(RECT& rect, int kind, int maxWidth, int maxLength);

// Inverted text "WxH " above and left of (x, y), kept inside imageRect
// (less the ruler thickness above zoom 1); drawn again at the same place it
// vanishes. Where it went into placed.
void DrawSizeLabel(HDC dc, int x, int y, int width, int height, const RECT& imageRect, int zoom,
                   POINT* placed = nullptr);
