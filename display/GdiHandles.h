// Owners for the global memory blocks and the palette the library holds.
#pragma once
#include <windows.h>

#include <utility>

#include "SystemCalls.h"

// Holds one handle and releases it with Release::free.
template <typename Handle, typename Release>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  // Emptying the source leaves one owner, so the handle is released once.
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    // Without this test a self-move would release the handle and then keep nothing.
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~OwnedHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset() {
    if (handle_) Release::free(handle_);
    handle_ = nullptr;
  }

 private:
  Handle handle_ = nullptr;
};

// Each release policy must match the call that made the handle: global memory goes to GlobalFree,
// GDI objects to DeleteObject.
struct GlobalRelease {
  static void free(HGLOBAL handle) { GlobalFree(handle); }
};
struct GdiRelease {
  static void free(HGDIOBJ object) { DeleteObject(object); }
};

using PaletteHandle = OwnedHandle<HPALETTE, GdiRelease>;

// A global memory block, allocated through systemCalls().
class GlobalBlock : public OwnedHandle<HGLOBAL, GlobalRelease> {
 public:
  GlobalBlock() = default;
  // A failed allocation gives an empty block, which operator bool reports as false.
  GlobalBlock(UINT flags, SIZE_T bytes) : OwnedHandle(systemCalls().globalAlloc(flags, bytes)) {}

  // Pins the block while the lock lives.
  class Lock {
   public:
    // Keeps a plain copy of the handle without owning it, so the block must outlive the lock.
    // data() is null for an empty block or a failed GlobalLock.
    explicit Lock(HGLOBAL handle)
        : handle_(handle), data_(handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
      // Unlocks only what was really locked, keeping the block's lock count balanced.
      if (data_) GlobalUnlock(handle_);
    }
    BYTE* data() const { return data_; }

   private:
    HGLOBAL handle_;
    BYTE* data_;
  };
  Lock lock() const { return Lock(get()); }
};
