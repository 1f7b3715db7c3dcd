/*
 * Computes the lookup tables for 8-bit scan lines and maps the lines through them. One movable
 * block holds the master, red, green and blue tables in that order, and each function that uses
 * them locks it for the length of its work. BuildToneTables starts from the identity, lets
 * BuildToneTable apply the job's settings step by step, and for colour folds the master into the
 * other three. ApplyToneTables then needs a single lookup per sample.
 */
#include "ToneTables.h"

#include <cmath>
#include <cstring>

#include "CurveTables.h"
#include "JobList.h"
#include "LibraryUtils.h"

ToneTables toneTables = {nullptr, nullptr, nullptr, nullptr, nullptr, {TONE_TABLE_SIZE, TONE_TABLE_SIZE}};
BOOL toneTablesActive = FALSE;

namespace {

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void identity(BYTE* table) {
  for (int i = 0; i < TONE_TABLE_SIZE; ++i) table[i] = static_cast<BYTE>(i);
}

// Levels from a job file may be anything: they are bounded to the table
// before they index it.
void shadowHighlight(const ScanSettings& s, int c, BYTE* table, int size) {
  // Entries below shadow are flat, a ramp follows, and entries from highlight up are flat again.
  // Shadow 50 and highlight 150 with outputs 0 and 200 give 0 up to entry 50, 100 at entry 100,
  // and 200 from entry 150. If highlight is not above shadow there is no ramp: the last loop
  // overwrites from highlight on, which leaves a step there.
  int shadow = clamp(s.shadow[c], 0, size - 1);
  int highlight = clamp(s.highlight[c], 0, size - 1);
  for (int i = 0; i < shadow; ++i) table[i] = static_cast<BYTE>(s.outShadow[c]);
  FillToneSegment(shadow, highlight, s.outShadow[c], s.outHighlight[c], table, size);
  for (int i = highlight; i < size; ++i) table[i] = static_cast<BYTE>(s.outHighlight[c]);
}

// Stretches levels about 128. Contrast 50 moves 200 to 72 * 1.5 + 128 = 236; contrast -100 makes
// every level 128.
void contrast(const ScanSettings& s, int c, BYTE* table, int size) {
  float k = static_cast<float>(s.contrast[c] + 100);
  for (int i = 0; i < size; ++i) {
    int e = static_cast<int>((table[i] - 128) * k / 100.0f) + 128;
    table[i] = static_cast<BYTE>(clamp(e, 0, size - 1));
  }
}

// Shifts all levels equally, 100 percent being half the table size. In a 256-entry table,
// brightness 50 adds 64: 100 becomes 164, and 200 is held at 255.
void brightness(const ScanSettings& s, int c, BYTE* table, int size) {
  float b = s.brightness[c] / 100.0f * (size / 2);
  for (int i = 0; i < size; ++i) {
    int e = static_cast<int>(table[i] + b);
    table[i] = static_cast<BYTE>(clamp(e, 0, size - 1));
  }
}

// A gamma of 0, below 0 or no number at all (from a foreign job file) has
// no meaning: it counts as 1.0, which leaves the table alone.
void gamma(float value, BYTE* table, int size) {
  if (!(value > 0.0f) || value == 1.0f) return;
  // The exponent is the inverse, so a gamma above 1 brightens: with gamma 2, level 64 of 255
  // becomes 127 after the fraction is dropped.
  double g = 1.0 / value;
  for (int i = 0; i < size; ++i) {
    float v = static_cast<float>(std::pow(static_cast<double>(table[i]) / (size - 1), g) * (size - 1));
    if (v < 0.0f) v = 0.0f;
    if (v > size - 1) v = static_cast<float>(size - 1);
    table[i] = static_cast<BYTE>(v);
  }
}

// The curve acts on the input side: output = tone(curve(input)). A job of
// 9 bits or more holds 4096-entry curves of 16-bit levels, but its lines
// arrive with 8 bits per sample: each entry is then the curve sampled at the
// input's place on the 4096 scale, its level brought back to the table's.
void curves(HGLOBAL curveBlock, const ScanSettings& s, BYTE* tables, int count, int size) {
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(curveBlock));
  if (!block) return;
  const int curveSize = CurveTableSize(s.bitsPerSample);
  // The curve can send an input to any entry of the old table, so the results are collected here;
  // writing in place would read entries already replaced.
  BYTE made[TONE_TABLE_SIZE];
  for (int t = 0; t < count; ++t) {
    BYTE* table = tables + t * size;
    for (int i = 0; i < size; ++i) {
      int level;
      if (curveSize == CURVE_TABLE_SMALL) {
        level = block[t * CURVE_TABLE_SMALL + i];
      } else {
        const WORD* curve = reinterpret_cast<const WORD*>(block) + t * CURVE_TABLE_LARGE;
        // Both scalings round to the nearest step. For 256 entries, input 128 reads curve entry
        // 2056, and a level of 2056 there comes back as 128.
        const int x = size > 1 ? (i * (CURVE_TABLE_LARGE - 1) + (size - 1) / 2) / (size - 1) : 0;
        const int y = curve[x] < CURVE_TABLE_LARGE ? curve[x] : CURVE_TABLE_LARGE - 1;
        level = (y * (size - 1) + (CURVE_TABLE_LARGE - 1) / 2) / (CURVE_TABLE_LARGE - 1);
      }
      // A byte-sized curve level can exceed a table smaller than 256, so it is held to the last
      // entry.
      made[i] = table[level < size ? level : size - 1];
    }
    std::memcpy(table, made, size);
  }
  GlobalUnlock(curveBlock);
}

}  // namespace

int AllocToneTables() {
  // An existing block is kept, so repeated calls do not allocate again.
  if (!toneTables.handle) toneTables.handle = GlobalAllocOrWarn(nullptr, GMEM_MOVEABLE | GMEM_ZEROINIT, TONE_BLOCK_SIZE);
  return toneTables.handle ? 1 : 0;
}

void FreeToneTables() {
  FreeGlobal(toneTables.handle);
  toneTables.handle = nullptr;
  // These pointed into the freed block; LockToneTables sets them again once a new one exists.
  toneTables.master = toneTables.red = toneTables.green = toneTables.blue = nullptr;
}

int LockToneTables() {
  BYTE* block = toneTables.handle ? static_cast<BYTE*>(GlobalLock(toneTables.handle)) : nullptr;
  if (!block) return 0;
  toneTables.entries[0] = toneTables.entries[1] = TONE_TABLE_SIZE;
  // The block is movable, so its address is fetched afresh at each lock and holds until the
  // matching unlock.
  toneTables.master = block;
  toneTables.red = block + TONE_TABLE_SIZE;
  toneTables.green = block + 2 * TONE_TABLE_SIZE;
  toneTables.blue = block + 3 * TONE_TABLE_SIZE;
  return 1;
}

void UnlockToneTables() {
  if (toneTables.handle) GlobalUnlock(toneTables.handle);
}

void ResetToneTables(WORD pixelType) {
  if (!LockToneTables()) return;
  if (pixelType == PIXEL_TYPE_RGB) {
    identity(toneTables.red);
    identity(toneTables.green);
    identity(toneTables.blue);
  } else {
    identity(toneTables.master);
  }
  UnlockToneTables();
}

int BuildToneTables(int mode) {
  if (!LockToneTables()) return 0;
  const ScanSettings* settings = currentSettings;
  bool colour = settings && settings->pixelType == PIXEL_TYPE_RGB;
  // This call locks and unlocks the block itself. Locks are counted, so the outer one still holds
  // and the table pointers stay valid. The identity must be in place first, since contrast,
  // brightness and curves rework what the tables already contain.
  ResetToneTables(settings ? settings->pixelType : static_cast<WORD>(PIXEL_TYPE_ONE_CHANNEL));
  if (colour) identity(toneTables.master);
  if (mode == 2 && settings) {
    // Colour builds four tables in one run from master on, which relies on their lying next to
    // each other in the block. Channel 0 of the settings shapes the master.
    BuildToneTable(settings, toneTables.master, theJobList ? theJobList->GetCurveTables() : nullptr,
                   ToneStepsAll, colour ? 4 : 1, 0, TONE_TABLE_SIZE);
    if (colour) {
      ApplyMasterTable(toneTables.master, toneTables.red, toneTables.green, toneTables.blue,
                       TONE_TABLE_SIZE);
    }
  }
  UnlockToneTables();
  return 1;
}

void BuildToneTable(const ScanSettings* settings, BYTE* tables, HGLOBAL curveBlock, WORD steps,
                    int count, int first, int size) {
  if (!settings || !tables || size < 1 || size > TONE_TABLE_SIZE || count < 1 ||
      count > CHANNEL_COUNT) {
    return;
  }
  // The order of the steps matters. Shadow and highlight write the whole table and would wipe out
  // anything done earlier; contrast and brightness then adjust those levels, and gamma or the
  // curve comes last. Below 8 bits per sample just contrast and brightness can apply, and for line
  // art neither does.
  const ScanSettings& s = *settings;
  bool deep = s.bitsPerSample >= 8;
  bool lineArt = s.imageType == IMAGE_TYPE_LINE_ART;

  if ((steps & ToneStepShadowHighlight) && deep) {
    for (int t = 0; t < count; ++t) shadowHighlight(s, t, tables + t * size, size);
  }
  if ((steps & ToneStepContrast) && !lineArt) {
    for (int t = 0; t < count; ++t) contrast(s, t, tables + t * size, size);
  }
  if ((steps & ToneStepBrightness) && !lineArt) {
    for (int t = 0; t < count; ++t) brightness(s, t, tables + t * size, size);
  }
  if ((steps & ToneStepCurve) && deep && s.curveMode == CURVE_MODE_GAMMA) {
    // A full set of four gets gamma from channel first upward, leaving the tables before it alone.
    // With fewer tables, just the first one in memory is changed, using the gamma of channel
    // first.
    if (count == CHANNEL_COUNT) {
      for (int c = first < 0 ? 0 : first; c < CHANNEL_COUNT; ++c) gamma(s.gamma[c], tables + c * size, size);
    } else if (first >= 0 && first < CHANNEL_SLOTS) {
      gamma(s.gamma[first], tables, size);
    }
  } else if ((steps & ToneStepCurve) && deep &&
             (s.curveMode == CURVE_MODE_SPLINE || s.curveMode == CURVE_MODE_SEGMENTS) && curveBlock) {
    curves(curveBlock, s, tables, count, size);
  }
}

void FillToneSegment(int x0, int x1, int y0, int y1, void* table, int size) {
  if (x1 == x0 || x0 > x1 || !table) return;
  float slope = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
  float y = static_cast<float>(y0);
  // Both ends are included. Positions outside the table are skipped while y still advances, so the
  // part inside keeps its place on the ramp.
  for (int x = x0; x <= x1; ++x, y += slope) {
    float v = y + 0.5f;
    if (v < 0.0f) v = 0.0f;
    if (v > y1) v = static_cast<float>(y1);
    if (x < 0 || x >= size) continue;
    if (size <= TONE_TABLE_SIZE) {
      static_cast<BYTE*>(table)[x] = static_cast<BYTE>(static_cast<int>(v));
    } else {
      static_cast<WORD*>(table)[x] = static_cast<WORD>(static_cast<int>(v));
    }
  }
}

void ApplyMasterTable(const BYTE* master, BYTE* red, BYTE* green, BYTE* blue, int size) {
  for (int i = 0; i < size; ++i) {
    // The channel's own table acts first and the master on its result: if red maps 10 to 40 and
    // the master maps 40 to 50, red 10 ends as 50.
    red[i] = master[red[i]];
    green[i] = master[green[i]];
    blue[i] = master[blue[i]];
  }
}

void ApplyToneTables(BYTE* line, int pixels, WORD pixelType) {
  // The pointers are only trusted while the block is locked.
  if (!line || !LockToneTables()) return;
  // Local copies: the line's bytes could otherwise alias the table pointers
  // and force a reload per sample.
  if (pixelType == PIXEL_TYPE_RGB) {
    const BYTE* red = toneTables.red;
    const BYTE* green = toneTables.green;
    const BYTE* blue = toneTables.blue;
    for (int p = 0; p < pixels; ++p, line += 3) {
      line[0] = red[line[0]];
      line[1] = green[line[1]];
      line[2] = blue[line[2]];
    }
  } else {
    const BYTE* master = toneTables.master;
    for (int p = 0; p < pixels; ++p) line[p] = master[line[p]];
  }
  UnlockToneTables();
}
