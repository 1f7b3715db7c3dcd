// The tone tables: lookup tables that carry the current job's input shadow
// and highlight with output levels, contrast, brightness, and its gamma or
// tone curves. 8-bit scan lines are mapped through them, in the final scan
// and in the preview.
#pragma once
#include <windows.h>

#include "ScanSettings.h"

enum : int {
  TONE_TABLE_SIZE = 256,
  // Four tables and 16 spare bytes.
  TONE_BLOCK_SIZE = 4 * TONE_TABLE_SIZE + 16,
};

// Steps of BuildToneTable; other bits are ignored.
enum ToneStep : WORD {
  ToneStepBrightness = 2,
  ToneStepContrast = 4,
  ToneStepShadowHighlight = 8,
  ToneStepCurve = 16,
  ToneStepsAll = ToneStepBrightness | ToneStepContrast | ToneStepShadowHighlight | ToneStepCurve,
};

struct ToneTables {
  HGLOBAL handle;  // the movable block, from session open to session close
  // Master, then red, green and blue, each TONE_TABLE_SIZE further on; set
  // by LockToneTables.
  BYTE* master;
  BYTE* red;
  BYTE* green;
  BYTE* blue;
  WORD entries[2];  // both TONE_TABLE_SIZE
};

extern ToneTables toneTables;
// Set when a scan starts or the preview is reprocessed; from then on
// 8-bit lines pass through the tables.
extern BOOL toneTablesActive;

// The block for the session: 1, or 0 when memory runs out (after a message).
int AllocToneTables();
void FreeToneTables();

// Locks the block and sets the table pointers: 1, or 0 when the block is
// missing or cannot be locked.
int LockToneTables();
void UnlockToneTables();
// The master table (one channel), or the red, green and blue tables
// (pixelType 14), become the identity.
void ResetToneTables(WORD pixelType);
// Mode 2 builds the tables from the current settings and the job list's
// curve tables, folding the master table into the colour tables; mode 0
// only resets them. 0 when the block cannot be locked (the tables stay as
// they were), else 1.
int BuildToneTables(int mode);

// Builds count consecutive tables of size entries (at most 256) at tables,
// table t from channel t of the record, with the given steps; curveBlock is
// the job list's curve-table block or null; first is the first channel of
// the gamma step.
void BuildToneTable(const ScanSettings* settings, BYTE* tables, HGLOBAL curveBlock, WORD steps,
                    int count, int first, int size);
// The ramp from (x0, y0) to (x1, y1), rounded and bounded above by y1;
// entries are bytes for size 256 and words for larger sizes.
void FillToneSegment(int x0, int x1, int y0, int y1, void* table, int size);
// red[i] = master[red[i]], and the same for green and blue.
void ApplyMasterTable(const BYTE* master, BYTE* red, BYTE* green, BYTE* blue, int size);
// Maps a line of pixels in place: one byte per pixel through the master
// table, or (pixelType 14) red, green and blue bytes through their tables.
void ApplyToneTables(BYTE* line, int pixels, WORD pixelType);
