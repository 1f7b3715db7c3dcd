#include "JobFile.h"

#include <cstring>
#include <vector>

#include "CurveTables.h"
#include "HandleList.h"
#include "LibraryUtils.h"

namespace {

// The highest level a loaded point may hold: a job of up to 8 bits keeps
// its points on the 256-level grid, a deeper one on its own 4096 scale.
uint32_t highestLoadedLevel(int tableSize) { return tableSize > 256 ? static_cast<uint32_t>(tableSize - 1) : 255u; }

// The file bytes of one channel's points: fewer than two still take two.
int storedPointCount(uint16_t count) { return count < 2 ? 2 : count; }

}  // namespace

CJobFile::CJobFile(const char* jobPath) : flags(0), index(0) {
  path[0] = '\0';
  std::memset(title, 0, sizeof title);
  std::memset(&settings, 0, sizeof settings);
  for (int c = 0; c < CHANNEL_COUNT; ++c) settings.curves[c] = (new CHandleList)->GetKey();
  settings.scannerType = 0xFFFF;

  if (!jobPath || !*jobPath || std::strlen(jobPath) >= sizeof path) return;
  std::strcpy(path, jobPath);
  if (FileExists(path)) {
    if (!Load()) path[0] = '\0';
  } else if (Open(path, modeCreate | modeReadWrite)) {
    Abort();
  }
}

CJobFile::~CJobFile() {
  if (IsDeleted()) {
    if (path[0]) DeleteFileA(path);
  } else {
    Save();
  }
  deleteLists();
}

void CJobFile::deleteLists() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    delete GetCurveList(settings, c);
    settings.curves[c] = 0;
  }
}

void CJobFile::setFlag(uint32_t flag, BOOL on) {
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
  flags |= JobModified;
}

void CJobFile::SetModified(BOOL on) {
  if (on) {
    flags |= JobModified;
  } else {
    flags &= ~static_cast<uint32_t>(JobModified);
  }
}

void CJobFile::SetIndex(uint32_t value) {
  index = value;
  flags |= JobModified;
}

void CJobFile::SetTitle(const char* text) {
  std::memset(title, 0, sizeof title);
  if (text) std::strncpy(title, text, sizeof title - 1);
  flags |= JobModified;
}

void CJobFile::SetSettings(const ScanSettings* record) {
  // The new lists are made before the old ones go, so that a record that
  // refers to this job's own lists copies them rather than losing them.
  uint32_t keys[CHANNEL_COUNT];
  int size = CurveTableSize(record->bitsPerSample);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    CHandleList* list = new CHandleList;
    if (const CHandleList* source = GetCurveList(*record, c)) {
      list->CopyFrom(*source);
    } else {
      list->AddEndPoints(size);
    }
    keys[c] = list->GetKey();
  }
  ScanSettings copy = *record;
  deleteLists();
  settings = copy;
  std::memcpy(settings.curves, keys, sizeof keys);
  flags |= JobModified;
}

int CJobFile::Save() {
  if (!IsModified() || !path[0]) return 0;
  // A job whose file is gone is not made again here.
  if (!FileExists(path)) return 0;
  const std::vector<uint8_t> bytes = contents();
  const FilePiece piece = {bytes.data(), static_cast<DWORD>(bytes.size())};
  if (!ReplaceFileContents(path, &piece, 1)) return 0;
  SetModified(FALSE);
  return 1;
}

std::vector<uint8_t> CJobFile::contents() const {
  JobFileHead head;
  head.header = MakeTaggedFileHeader(TAGGED_FILE_JOB, TAGGED_FILE_JOB_MARK);
  std::memcpy(head.title, title, sizeof title);
  head.flags = flags;
  head.index = index;
  head.settings = settings;

  // A list of fewer than two points is no curve, and the reader would take
  // two points for it anyway: such a channel is stored as the identity line.
  int size = CurveTableSize(settings.bitsPerSample);
  std::vector<uint32_t> points;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const CHandleList* list = GetCurveList(settings, c);
    if (!list || list->GetCount() < 2) {
      head.pointCounts[c] = 2;
      points.insert(points.end(), {0u, 0u, uint32_t(size - 1), uint32_t(size - 1)});
      continue;
    }
    head.pointCounts[c] = static_cast<uint16_t>(list->GetCount());
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      const TWHandle* point = static_cast<const TWHandle*>(list->GetNext(pos));
      points.push_back(static_cast<uint32_t>(point->x));
      points.push_back(static_cast<uint32_t>(point->y));
    }
  }

  std::vector<uint8_t> bytes(sizeof head + points.size() * sizeof(uint32_t));
  std::memcpy(bytes.data(), &head, sizeof head);
  if (!points.empty()) std::memcpy(bytes.data() + sizeof head, points.data(), points.size() * sizeof(uint32_t));
  return bytes;
}

int CJobFile::Load() {
  if (!Open(path, modeReadWrite)) return 0;
  int loaded = 0;
  try {
    loaded = read();
  } catch (CException* e) {
    e->Delete();
    loaded = 0;
  }
  Abort();
  SetModified(FALSE);
  return loaded;
}

// Every part is read whole or not at all: a part cut short leaves the job
// as it was and ends the load.
int CJobFile::read() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (CHandleList* list = GetCurveList(settings, c)) list->DeleteAll();
  }
  SeekToBegin();
  JobFileHead head;
  if (Read(&head.header, sizeof head.header) != sizeof head.header) return 0;
  if (Read(head.title, sizeof head.title) != sizeof head.title) return 0;
  std::memcpy(title, head.title, sizeof title);
  title[sizeof title - 1] = '\0';
  if (Read(&head.flags, sizeof head.flags) != sizeof head.flags) return 0;
  flags = head.flags;
  if (Read(&head.index, sizeof head.index) != sizeof head.index) return 0;
  index = head.index;
  if (Read(&head.settings, sizeof head.settings) != sizeof head.settings) return 0;
  // The stored keys belong to whoever wrote the file: this job keeps its own
  // lists.
  std::memcpy(head.settings.curves, settings.curves, sizeof settings.curves);
  settings = head.settings;
  if (Read(head.pointCounts, sizeof head.pointCounts) != sizeof head.pointCounts) return 0;

  size_t stored = 0;
  for (uint16_t count : head.pointCounts) stored += storedPointCount(count);
  std::vector<uint32_t> points(stored * 2);
  UINT bytes = static_cast<UINT>(points.size() * sizeof(uint32_t));
  if (Read(points.data(), bytes) != bytes) return 0;

  int size = CurveTableSize(settings.bitsPerSample);
  const uint32_t highest = highestLoadedLevel(size);
  const uint32_t* next = points.data();
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    CHandleList* list = GetCurveList(settings, c);
    int count = head.pointCounts[c];
    bool valid = count >= 2;
    if (!list) count = 0;
    for (int i = 0; valid && i < count; ++i) {
      uint32_t x = next[2 * i], y = next[2 * i + 1];
      valid = x <= highest && y <= highest;
      if (valid) list->AddHandle(static_cast<LONG>(x), static_cast<LONG>(y));
    }
    if (!valid && list) {
      list->DeleteAll();
      list->AddEndPoints(size);
    }
    next += 2 * storedPointCount(head.pointCounts[c]);
  }
  return 1;
}
