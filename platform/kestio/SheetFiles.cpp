/*
 * Stores each sheet's pixels in a file named by its serial and maps one sheet at a time for
 * reading. A new sheet goes through write() and then publish() or discard(); pixels() reads only
 * published files. The view is cached by serial, and remove() and sweep() release it before
 * deleting its file.
 */
#include "SheetFiles.h"

#include <cstdio>
#include <cstdlib>

namespace kest {

std::string SheetFiles::path(uint32_t serial) const {
  char name[32];
  std::snprintf(name, sizeof name, "sheet-%u.rgb", static_cast<unsigned>(serial));
  return folder_ + name;
}

bool SheetFiles::write(uint32_t serial, const uint8_t* rgb, uint32_t width, uint32_t height,
                       std::string& error) const {
  const std::string file = path(serial) + ".part";
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = "cannot create " + file;
    return false;
  }
  const uint64_t total = uint64_t(width) * height * 3;
  uint64_t done = 0;
  bool ok = true;
  while (ok && done < total) {
    // Chunks are at most 16 MiB, which keeps the 64-bit remainder within a DWORD. A sheet of 2480
    // x 3508 has 26,099,520 bytes and goes out as 16,777,216 and then 9,322,304.
    DWORD chunk = static_cast<DWORD>(total - done > (1u << 24) ? (1u << 24) : total - done);
    DWORD written = 0;
    ok = WriteFile(h, rgb + done, chunk, &written, nullptr) && written == chunk;
    done += chunk;
  }
  CloseHandle(h);
  if (!ok) {
    DeleteFileA(file.c_str());
    error = "cannot write " + file;
  }
  return ok;
}

bool SheetFiles::publish(uint32_t serial) const {
  return MoveFileExA((path(serial) + ".part").c_str(), path(serial).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

void SheetFiles::discard(uint32_t serial) const { DeleteFileA((path(serial) + ".part").c_str()); }

// The returned pointer stays valid only until another serial is asked for, this sheet is removed
// or the object is destroyed.
const uint8_t* SheetFiles::pixels(const SheetSlot& sheet) {
  if (view_ && mappedSerial_ == sheet.serial) return view_;
  unmap();
  const std::string file = path(sheet.serial);
  file_ = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  const uint64_t wanted = uint64_t(sheet.width) * sheet.height * 3;
  // A file shorter than the slot's dimensions require is refused, since readers index the view by
  // those dimensions and would run past its end.
  if (!GetFileSizeEx(file_, &size) || uint64_t(size.QuadPart) < wanted || wanted == 0) {
    unmap();
    return nullptr;
  }
  mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping_) view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
  if (!view_) {
    unmap();
    return nullptr;
  }
  mappedSerial_ = sheet.serial;
  return view_;
}

void SheetFiles::remove(uint32_t serial) {
  if (mappedSerial_ == serial) unmap();
  DeleteFileA(path(serial).c_str());
}

void SheetFiles::sweep(const DeviceState& state) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder_ + "sheet-*.rgb").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // Skips the six characters of "sheet-"; parsing stops at the dot, so "sheet-12.rgb" gives 12.
    uint32_t serial = static_cast<uint32_t>(std::strtoul(found.cFileName + 6, nullptr, 10));
    bool queued = false;
    // The second bound keeps the loop inside the array whatever count the shared state holds.
    for (uint32_t i = 0; i < state.feederCount && i < kMaxSheets; ++i)
      queued = queued || state.feeder[i].serial == serial;
    if (!queued) remove(serial);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void SheetFiles::unmap() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  view_ = nullptr;
  mapping_ = nullptr;
  file_ = INVALID_HANDLE_VALUE;
  mappedSerial_ = 0;
}

}  // namespace kest
