/*
 * Keeps open files in a fixed array of slots and finds them by handle with a linear search. add
 * takes ownership and remove hands it back, while find only lends a pointer, good until the file
 * is removed and destroyed.
 */
#include "FileTable.h"

#include <climits>

namespace rwimg {

int32_t FileTable::add(std::unique_ptr<ImageFile> file) {
  Slot* free = slotOf(0);
  // When the table is full the file is destroyed with the parameter.
  if (!free) return 0;
  lastHandle_ = lastHandle_ == INT32_MAX ? 1 : lastHandle_ + 1;
  free->handle = lastHandle_;
  free->file = std::move(file);
  return free->handle;
}

ImageFile* FileTable::find(int32_t handle) const {
  // Without this test handle 0 would match a free slot.
  if (handle < 1) return nullptr;
  Slot* slot = const_cast<FileTable*>(this)->slotOf(handle);
  return slot ? slot->file.get() : nullptr;
}

std::unique_ptr<ImageFile> FileTable::remove(int32_t handle) {
  if (handle < 1) return nullptr;
  Slot* slot = slotOf(handle);
  if (!slot) return nullptr;
  slot->handle = 0;
  return std::move(slot->file);
}

// Handle 0 marks a free slot.
FileTable::Slot* FileTable::slotOf(int32_t handle) {
  for (Slot& slot : slots_)
    if (slot.handle == handle) return &slot;
  return nullptr;
}

}  // namespace rwimg
