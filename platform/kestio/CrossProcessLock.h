// The device's lock, shared by every process that speaks to the device.
// Taking it when nobody holds it costs one interlocked operation on a word
// in a small named section; only a caller that finds it held waits, on a
// named event, so an uncontended request makes no call into the system.
// A holder whose thread or process has ended (a program killed in the
// middle of a request) loses the lock to the next caller. A thread may
// take it again while it holds it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace kest {

class CrossProcessLock {
 public:
  CrossProcessLock() = default;
  ~CrossProcessLock();
  CrossProcessLock(const CrossProcessLock&) = delete;
  CrossProcessLock& operator=(const CrossProcessLock&) = delete;

  // Opens (or makes) the lock of that name; false when the system refuses.
  bool open(const std::string& name);
  void acquire();
  void release();

 private:
  struct Gate {
    volatile LONG64 owner;  // process id << 32 | thread id; 0 when free
    volatile LONG waiters;
    LONG depth;             // further acquisitions by the owner
  };

  static bool ownerGone(LONG64 owner);

  HANDLE section_ = nullptr;
  HANDLE wake_ = nullptr;
  Gate* gate_ = nullptr;
};

}  // namespace kest
