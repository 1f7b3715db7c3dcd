// One scan job: a title, a few flags and one ScanSettings record with the
// four tone-curve point lists it owns, kept in a job file of its own in the
// work folder.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "File.h"
#include "ScanSettings.h"
#include "TaggedFile.h"

enum : int { JOB_TITLE_SIZE = 50 };

#pragma pack(push, 1)
// The fixed start of a job file; the point lists follow it, each point two
// u32 words (x, then y), master first.
struct JobFileHead {
  TaggedFileHeader header;
  char title[JOB_TITLE_SIZE];
  uint32_t flags;
  uint32_t index;
  ScanSettings settings;
  uint16_t pointCounts[4];
};
#pragma pack(pop)
KEST_LAYOUT(JobFileHead, 254, 254);
KEST_OFFSET(JobFileHead, title, 24, 24);
KEST_OFFSET(JobFileHead, flags, 74, 74);
KEST_OFFSET(JobFileHead, index, 78, 78);
KEST_OFFSET(JobFileHead, settings, 82, 82);
KEST_OFFSET(JobFileHead, pointCounts, 246, 246);

class CJobFile : public CFile {
 public:
  enum : uint32_t {
    JobModified = 1,
    JobChecked = 2,
    JobDeleted = 4,
    JobCurrent = 8,
  };

  // Without a path the job has no file and is never written. An existing
  // file is loaded (a file that fails to load is never written again); a
  // missing one is created empty.
  explicit CJobFile(const char* jobPath = nullptr);
  // Removes the file of a deleted job, else saves a modified one.
  ~CJobFile() override;

  // 1 when written; 0 when not modified, without a file, or on failure
  // (the job then stays modified).
  int Save();
  // 1 when every part of the file was read.
  int Load();

  ScanSettings* GetSettings() { return &settings; }
  const ScanSettings* GetSettings() const { return &settings; }
  const char* GetTitle() const { return title; }
  const char* GetPath() const { return path; }
  // Copies the text (cut to the title's size) and marks the job modified.
  void SetTitle(const char* text);
  // Copies the record and gives the job copies of the record's point lists;
  // a channel without one gets the identity line.
  void SetSettings(const ScanSettings* record);

  void SetIndex(uint32_t value);
  void SetChecked(BOOL on) { setFlag(JobChecked, on); }
  void SetDeleted(BOOL on) { setFlag(JobDeleted, on); }
  void SetCurrent(BOOL on) { setFlag(JobCurrent, on); }
  // Sets or clears JobModified alone.
  void SetModified(BOOL on);

  uint32_t GetIndex() const { return index; }
  BOOL IsModified() const { return (flags & JobModified) != 0; }
  BOOL IsChecked() const { return (flags & JobChecked) != 0; }
  BOOL IsDeleted() const { return (flags & JobDeleted) != 0; }
  BOOL IsCurrent() const { return (flags & JobCurrent) != 0; }

 private:
  void setFlag(uint32_t flag, BOOL on);
  void deleteLists();
  // The whole file as Save writes it.
  std::vector<uint8_t> contents() const;
  int read();

  // Any path the work folder allows (MakeNumberedFileName keeps names
  // within MAX_PATH); empty when the job has no file.
  char path[MAX_PATH];
  char title[JOB_TITLE_SIZE];
  ScanSettings settings;
  uint32_t flags;
  uint32_t index;
};
