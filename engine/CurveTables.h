// The curve-table block: the four curve tables (master, red, green, blue)
// built from the current job's point lists, one byte per entry for 256-entry
// tables and 16 bits per entry for 4096-entry tables.
#pragma once
#include <windows.h>

#include <cstdint>

class CHandleList;
struct ScanSettings;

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

// A level of a table of `from` entries on the scale of a table of `to`
// entries, rounded; the ends stay the ends.
LONG ScaleCurveLevel(LONG level, int from, int to);
// `to` becomes a copy of `from` (it may be `from` itself) with every point
// brought from the scale of fromSize entries to that of toSize.
void CopyScaledCurve(const CHandleList& from, int fromSize, int toSize, CHandleList* to);

// The job list's curve tables from the record's point lists, smooth or in
// straight segments by the record's curve mode, as the job list builds them.
void RebuildCurveTables(const ScanSettings* settings);
// The record's bits per sample; when that moves its curves to the other
// table size (256 up to 8 bits, 4096 above), every channel's points come
// onto the new scale and the curve tables are rebuilt at the new size, so
// the curves keep their shape. Every change of a job's depth goes through
// here.
void SetSampleDepth(ScanSettings* settings, uint16_t bits);
