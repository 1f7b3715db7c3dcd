// Curve files (".crv"): the four gamma values (f32), the four point counts
// (u16) and every channel's points as (i32 x, i32 y), master first,
// little-endian. Readers go by the counts: a file saved over a longer one
// keeps the longer one's tail.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ScanSettings.h"

enum : int { CURVE_FILE_MIN_POINTS = 2, CURVE_FILE_MAX_POINTS = 64 };

struct CurveFileData {
  float gamma[CHANNEL_COUNT];
  std::vector<POINT> points[CHANNEL_COUNT];
};

// Writes the record's gamma values and point lists from the file's start,
// creating the file when it is missing and never shortening it.
bool WriteCurveFile(const char* path, const ScanSettings& settings);

// Reads the whole file (opened for reading only): false when it cannot be
// read, a count lies outside 2..64, the file is shorter than its counts, a
// point lies outside 0..255 (the curve tables hold 256 entries) or a gamma
// value is not a finite number above 0.
bool ReadCurveFile(const char* path, CurveFileData* out);

// The file's gamma values and points become the record's.
void ApplyCurveFile(const CurveFileData& data, ScanSettings* settings);
