// Every FlushFileBuffers call that this test's executable makes (the
// program's own code is linked into it), in order: which file was flushed
// and how long it was then. A file is known by its volume and file index,
// which a rename keeps, so a file flushed under a temporary name is found
// again under the name it was given afterwards.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

class FlushLog {
 public:
  struct Entry {
    DWORD volume;
    ULONGLONG index;
    ULONGLONG length;
  };

  FlushLog() {
    current() = this;
    patch(reinterpret_cast<void*>(&FlushLog::recorded), &real());
  }
  ~FlushLog() {
    void* ours = nullptr;
    patch(real(), &ours);
    current() = nullptr;
  }
  FlushLog(const FlushLog&) = delete;
  FlushLog& operator=(const FlushLog&) = delete;

  // The place in the log of the last flush of the file path names now, -1
  // when it was never flushed.
  int lastFlushOf(const std::string& path) const {
    Entry file = {};
    if (!identify(path, file)) return -1;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
      if (entries[i].volume == file.volume && entries[i].index == file.index) return i;
    return -1;
  }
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
  static void*& real() {
    static void* function = nullptr;
    return function;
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

  static BOOL WINAPI recorded(HANDLE file) {
    FlushLog* log = current();
    Entry entry = {};
    if (log && describe(file, entry)) log->entries.push_back(entry);
    return reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(real())(file);
  }

  // Puts function into this executable's import slot of FlushFileBuffers;
  // the slot's former value goes to *previous.
  static void patch(void* function, void** previous) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         directory.VirtualAddress && d->Name; ++d) {
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; d->OriginalFirstThunk && names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(name->Name), "FlushFileBuffers") != 0) continue;
        DWORD protection = 0;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
        *previous = reinterpret_cast<void*>(slots->u1.Function);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(function);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      }
    }
  }
};
