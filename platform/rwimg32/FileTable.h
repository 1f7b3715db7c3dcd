// The open files of the process, reached by small positive handles. A
// handle is never given out twice while the process lives (short of wrapping
// round), so a stale one finds nothing instead of another caller's file.
#pragma once
#include <cstdint>
#include <memory>

#include "ImageFile.h"

namespace rwimg {

class FileTable {
 public:
  static constexpr int kCapacity = 16;

  // 0 when the table is full.
  int32_t add(std::unique_ptr<ImageFile> file);
  ImageFile* find(int32_t handle) const;
  std::unique_ptr<ImageFile> remove(int32_t handle);

 private:
  struct Slot {
    int32_t handle = 0;
    std::unique_ptr<ImageFile> file;
  };
  Slot* slotOf(int32_t handle);

  Slot slots_[kCapacity];
  int32_t lastHandle_ = 0;
};

}  // namespace rwimg
