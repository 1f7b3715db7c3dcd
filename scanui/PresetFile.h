// Preset files (".set"): a tagged header, a title, a ScanSettings record and
// the four tone-curve point lists as 16-bit pairs, master first. Only read:
// the package ships them, nothing in the system writes them.
#pragma once
#include <cstdint>
#include <vector>

#include "RecordLayout.h"
#include "ScanSettings.h"
#include "TaggedFile.h"

#pragma pack(push, 1)
struct PresetFileHead {
  TaggedFileHeader header;
  char title[50];
  uint16_t flags;
  uint16_t index;
  ScanSettings settings;
  uint16_t pointCounts[CHANNEL_COUNT];
};
struct PresetPoint {
  int16_t x;
  int16_t y;
};
#pragma pack(pop)
KEST_LAYOUT(PresetFileHead, 250, 250);
KEST_OFFSET(PresetFileHead, flags, 74, 74);
KEST_OFFSET(PresetFileHead, settings, 78, 78);
KEST_OFFSET(PresetFileHead, pointCounts, 242, 242);
KEST_LAYOUT(PresetPoint, 4, 4);

struct PresetFile {
  PresetFileHead head;
  // Every channel's points one after another; a channel holds at least two.
  std::vector<PresetPoint> points;
};

// The points a channel holds in the file: its count, and never fewer than 2.
inline int PresetChannelPoints(uint16_t count) { return count < 2 ? 2 : count; }

// Reads the whole file: false when it is missing or unreadable, lacks the
// tag or the job type, or is shorter than its point counts say.
bool ReadPresetFile(const char* path, PresetFile* out);

// The preset's record and point lists become the current ones: the record
// is copied whole except its curve keys and device type (the job's own),
// and each channel's list holds the file's points (levels 0..255, brought to
// the scale of the record's tables), or the identity line of the table size
// when it has fewer than two or one of them lies outside 0..255.
void ApplyPresetFile(const PresetFile& preset, ScanSettings* settings);
