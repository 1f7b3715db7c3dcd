/*
 * Saves and loads the gamma and curve points of the channels. The file is a fixed head with the
 * gammas and point counts, followed by the points in channel order. Reading checks everything into
 * a CurveFileData first, and ApplyCurveFile then copies that into the settings, so a file that is
 * refused changes nothing.
 */
#include "CurveFile.h"

#include <windows.h>

#include <cmath>
#include <cstring>

#include "HandleList.h"
#include "LibraryUtils.h"

namespace {

#pragma pack(push, 1)
// All gammas come first, then all counts; the order and the packing are the file format.
struct CurveFileHead {
  float gamma[CHANNEL_COUNT];
  uint16_t counts[CHANNEL_COUNT];
};
struct CurveFilePoint {
  int32_t x;
  int32_t y;
};
#pragma pack(pop)
static_assert(sizeof(CurveFileHead) == 24, "curve file head");
static_assert(sizeof(CurveFilePoint) == 8, "curve file point");

// ReadFile also succeeds at the end of the file with fewer bytes, so the count has to be compared.
bool readExactly(HANDLE file, void* buffer, DWORD size) {
  DWORD done = 0;
  return ReadFile(file, buffer, size, &done, nullptr) && done == size;
}

}  // namespace

bool WriteCurveFile(const char* path, const ScanSettings& settings) {
  CurveFileHead head = {};
  std::vector<CurveFilePoint> points;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    head.gamma[c] = settings.gamma[c];
    const CHandleList* list = GetCurveList(settings, c);
    const int count = list ? static_cast<int>(list->GetCount()) : 0;
    head.counts[c] = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i) {
      const TWHandle* h = list->GetHandle(i);
      points.push_back({static_cast<int32_t>(h->x), static_cast<int32_t>(h->y)});
    }
  }
  const DWORD bytes = static_cast<DWORD>(points.size() * sizeof(CurveFilePoint));
  // A longer file saved over keeps its end, as when it was written over
  // from its start: readers go by the counts.
  std::vector<uint8_t> tail;
  HANDLE old = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old != INVALID_HANDLE_VALUE) {
    // The part past the new length is kept: an old file of 104 bytes and a new one of 24 + 8 x 8 =
    // 88 leave a tail of 16.
    const DWORD length = GetFileSize(old, nullptr), written = sizeof head + bytes;
    bool ok = length != INVALID_FILE_SIZE;
    if (ok && length > written) {
      tail.resize(length - written);
      ok = SetFilePointer(old, static_cast<LONG>(written), nullptr, FILE_BEGIN) == written &&
           readExactly(old, tail.data(), static_cast<DWORD>(tail.size()));
    }
    CloseHandle(old);
    // Given up before anything is replaced, so the old file stays whole when its tail cannot be
    // read.
    if (!ok) return false;
  }
  const FilePiece pieces[] = {{&head, sizeof head}, {points.data(), bytes}, {tail.data(), DWORD(tail.size())}};
  return ReplaceFileContents(path, pieces, 3);
}

bool ReadCurveFile(const char* path, CurveFileData* out) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CurveFileHead head;
  bool ok = readExactly(file, &head, sizeof head);
  // The counts are checked before they size a buffer, and a gamma must be finite and above 0.
  for (int c = 0; ok && c < CHANNEL_COUNT; ++c)
    ok = head.counts[c] >= CURVE_FILE_MIN_POINTS && head.counts[c] <= CURVE_FILE_MAX_POINTS &&
         std::isfinite(head.gamma[c]) && head.gamma[c] > 0.0f;
  CurveFileData data;
  for (int c = 0; ok && c < CHANNEL_COUNT; ++c) {
    data.gamma[c] = head.gamma[c];
    std::vector<CurveFilePoint> points(head.counts[c]);
    ok = readExactly(file, points.data(), static_cast<DWORD>(points.size() * sizeof(CurveFilePoint)));
    for (const CurveFilePoint& p : points) {
      if (!ok || p.x < 0 || p.x > 255 || p.y < 0 || p.y > 255) {
        ok = false;
        break;
      }
      data.points[c].push_back(POINT{p.x, p.y});
    }
  }
  CloseHandle(file);
  // The caller's data is replaced only after the whole file has passed; on failure it keeps its
  // old contents.
  if (ok) *out = data;
  return ok;
}

void ApplyCurveFile(const CurveFileData& data, ScanSettings* settings) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    settings->gamma[c] = data.gamma[c];
    CHandleList* list = GetCurveList(*settings, c);
    // A channel without a list still takes its gamma, but its points are dropped.
    if (!list) continue;
    // Emptied first, so the file's points replace the old curve instead of joining it.
    list->DeleteAll();
    for (const POINT& p : data.points[c]) list->AddHandle(p.x, p.y);
  }
}
