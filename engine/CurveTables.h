// The curve-table block: the four curve tables (master, red, green, blue)
// built from the current job's point lists, one byte per entry for 256-entry
// tables and 16 bits per entry for 4096-entry tables.
#pragma once
#include <windows.h>

enum : int {
  CURVE_TABLE_SMALL = 256,
  CURVE_TABLE_LARGE = 4096,
  // Four tables of the larger kind.
  CURVE_BLOCK_SIZE = 4 * CURVE_TABLE_LARGE * 2,
  // The spline goes through at most this many of a list's points.
  SPLINE_MAX_POINTS = 12,
};

// 256 for jobs of up to 8 bits per sample, 4096 above.
inline int CurveTableSize(int bitsPerSample) {
  return bitsPerSample <= 8 ? CURVE_TABLE_SMALL : CURVE_TABLE_LARGE;
}

// Whether the spline uses point i of a list of n points above the limit:
// exactly SPLINE_MAX_POINTS of them, always the last.
inline bool SelectSplinePoint(int i, int n) { return (i + 1) * SPLINE_MAX_POINTS % n < SPLINE_MAX_POINTS; }
