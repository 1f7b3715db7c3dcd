// The raw sheet files of a device ("sheet-<serial>.rgb" in its state
// folder: 300 dpi, rows top-down, R G B, no padding) and this process's
// view of the sheet being scanned. The file is mapped once, not read per
// line.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "DeviceState.h"

namespace kest {

class SheetFiles {
 public:
  explicit SheetFiles(const std::string& folder) : folder_(folder) {}
  ~SheetFiles() { unmap(); }
  SheetFiles(const SheetFiles&) = delete;
  SheetFiles& operator=(const SheetFiles&) = delete;

  std::string path(uint32_t serial) const;
  // Writes the pixels beside the final name; publish() gives the file its
  // name once the sheet is queued, so a sweep never takes a half-loaded one.
  bool write(uint32_t serial, const uint8_t* rgb, uint32_t width, uint32_t height,
             std::string& error) const;
  bool publish(uint32_t serial) const;
  void discard(uint32_t serial) const;
  // The sheet's pixels, mapped on first use; null when its file is gone.
  const uint8_t* pixels(const SheetSlot& sheet);
  // Drops the sheet's file (and this process's view of it).
  void remove(uint32_t serial);
  // Deletes sheet files that no feeder slot refers to (left by a process
  // that could not delete them while another one had them mapped).
  void sweep(const DeviceState& state);

 private:
  void unmap();

  std::string folder_;
  uint32_t mappedSerial_ = 0;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const uint8_t* view_ = nullptr;
};

}  // namespace kest
