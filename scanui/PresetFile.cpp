/*
 * Loads a preset file into memory and makes it the current settings. ReadPresetFile checks the
 * tag, the size and the point counts before it copies the points, so ApplyPresetFile can index
 * them by those counts without further checks. Both step through the points with
 * PresetChannelPoints, which has to stay the same for reading and applying.
 */
#include "PresetFile.h"

#include <windows.h>

#include <cstring>

#include "CurveTables.h"
#include "HandleList.h"
#include "ToneCurves.h"

namespace {

// Far above any preset: four channels of 65535 points.
const DWORD kMaxPresetSize = sizeof(PresetFileHead) + 4u * 65535u * sizeof(PresetPoint);

bool inLevels(const PresetPoint& p) { return p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255; }

}  // namespace

bool ReadPresetFile(const char* path, PresetFile* out) {
  if (!CheckFileTag(path, TAGGED_FILE_JOB)) return false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  std::vector<uint8_t> bytes;
  DWORD done = 0;
  // The upper bound keeps a damaged or foreign file from causing a huge allocation; the lower one
  // lets the head be copied before its counts are known.
  bool ok = size != INVALID_FILE_SIZE && size >= sizeof(PresetFileHead) && size <= kMaxPresetSize;
  if (ok) {
    bytes.resize(size);
    ok = ReadFile(file, bytes.data(), size, &done, nullptr) && done == size;
  }
  CloseHandle(file);
  if (!ok) return false;
  std::memcpy(&out->head, bytes.data(), sizeof out->head);
  size_t total = 0;
  for (uint16_t count : out->head.pointCounts) total += static_cast<size_t>(PresetChannelPoints(count));
  // With all four counts 0 the file still needs 4 * 2 points, so 250 + 32 = 282 bytes. Extra bytes
  // at the end are ignored. On this failure out->head has already been overwritten.
  if (size < sizeof(PresetFileHead) + total * sizeof(PresetPoint)) return false;
  out->points.resize(total);
  std::memcpy(out->points.data(), bytes.data() + sizeof(PresetFileHead), total * sizeof(PresetPoint));
  return true;
}

void ApplyPresetFile(const PresetFile& preset, ScanSettings* settings) {
  uint32_t keys[CHANNEL_COUNT];
  std::memcpy(keys, settings->curves, sizeof keys);
  const uint16_t deviceType = settings->scannerType;
  *settings = preset.head.settings;
  // The keys go back before GetCurveList is called below, so that the lists filled are the job's
  // own and not ones named by the file.
  std::memcpy(settings->curves, keys, sizeof keys);
  settings->scannerType = deviceType;
  const int size = CurveTableSize(settings->bitsPerSample);
  size_t first = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const uint16_t count = preset.head.pointCounts[c];
    CHandleList* list = GetCurveList(*settings, c);
    if (list) {
      list->DeleteAll();
      bool identity = count < 2;
      std::vector<POINT> points;
      for (size_t i = 0; !identity && i < count; ++i) {
        const PresetPoint& p = preset.points[first + i];
        if (inLevels(p))
          points.push_back({p.x, p.y});
        else
          identity = true;
      }
      // One point out of range drops the whole channel's curve, including the points already
      // gathered.
      if (identity) {
        list->AddEndPoints(size);
      } else {
        // The file's 256 levels on the job's own scale, so a deep job gets
        // the same curve shape.
        ScaleCurvePointsToJob(&points, *settings);
        for (const POINT& p : points) list->AddHandle(p.x, p.y);
      }
    }
    // Advances even when the channel has no list or too few points: a count of 1 still takes two
    // places, so the next channel starts at 2.
    first += static_cast<size_t>(PresetChannelPoints(count));
  }
}
