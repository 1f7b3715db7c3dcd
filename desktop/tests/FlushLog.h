// Every FlushFileBuffers and MoveFileExA call that this test's executable
// makes (the program's own code is linked into it), in order: which file
// was flushed and how long it was then, which file was moved and whether
// the move was written through. A file is known by its volume and file
// index, which a rename keeps, so a file flushed under a temporary name is
// found again under the name it was given afterwards.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ImportPatch.h"

class FlushLog {
 public:
  struct Entry {
    enum Kind { flush, move } kind;
    DWORD volume;
    ULONGLONG index;
    ULONGLONG length;
    bool writeThrough;  // moves only
  };

  FlushLog() {
    current() = this;
    patchImport("FlushFileBuffers", reinterpret_cast<void*>(&FlushLog::flushed), &realFlush());
    patchImport("MoveFileExA", reinterpret_cast<void*>(&FlushLog::moved), &realMove());
  }
  ~FlushLog() {
    void* ours = nullptr;
    patchImport("FlushFileBuffers", realFlush(), &ours);
    patchImport("MoveFileExA", realMove(), &ours);
    current() = nullptr;
  }
  FlushLog(const FlushLog&) = delete;
  FlushLog& operator=(const FlushLog&) = delete;

  // The place in the log of the last flush of the file path names now, -1
  // when it was never flushed.
  int lastFlushOf(const std::string& path) const { return last(Entry::flush, path); }
  // The place of the last move that gave the file path names now its name
  // (or moved it on), -1 when none did.
  int lastMoveOf(const std::string& path) const { return last(Entry::move, path); }
  // The file's length at that flush, or ~0 when it was never flushed.
  ULONGLONG flushedLength(const std::string& path) const {
    const int at = lastFlushOf(path);
    return at < 0 ? ~0ull : entries[at].length;
  }

  std::vector<Entry> entries;

 private:
  static FlushLog*& current() {
    static FlushLog* log = nullptr;
    return log;
  }
  static void*& realFlush() {
    static void* function = nullptr;
    return function;
  }
  static void*& realMove() {
    static void* function = nullptr;
    return function;
  }

  int last(Entry::Kind kind, const std::string& path) const {
    Entry file = {};
    if (!identify(path, file)) return -1;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
      if (entries[i].kind == kind && entries[i].volume == file.volume && entries[i].index == file.index) return i;
    return -1;
  }

  static bool describe(HANDLE file, Entry& entry) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file, &info)) return false;
    entry.volume = info.dwVolumeSerialNumber;
    entry.index = (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    entry.length = (ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
  }
  static bool identify(const std::string& path, Entry& entry) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = describe(file, entry);
    CloseHandle(file);
    return known;
  }

  static BOOL WINAPI flushed(HANDLE file) {
    FlushLog* log = current();
    Entry entry = {Entry::flush, 0, 0, 0, false};
    if (log && describe(file, entry)) log->entries.push_back(entry);
    return reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(realFlush())(file);
  }
  static BOOL WINAPI moved(const char* from, const char* to, DWORD flags) {
    FlushLog* log = current();
    Entry entry = {Entry::move, 0, 0, 0, (flags & MOVEFILE_WRITE_THROUGH) != 0};
    const bool known = log && from && identify(from, entry);
    const BOOL done = reinterpret_cast<BOOL(WINAPI*)(const char*, const char*, DWORD)>(realMove())(from, to, flags);
    if (known && done) log->entries.push_back(entry);
    return done;
  }
};
