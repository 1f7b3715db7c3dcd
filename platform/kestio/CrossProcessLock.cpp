#include "CrossProcessLock.h"

namespace kest {
namespace {

// Spins before waiting: a request holds the lock for microseconds.
constexpr int kSpins = 200;
// A release always signals a waiter; the bound only matters when the
// holder died, which no signal reports.
constexpr DWORD kWaitMs = 50;

LONG64 self() { return (LONG64(GetCurrentProcessId()) << 32) | GetCurrentThreadId(); }

}  // namespace

CrossProcessLock::~CrossProcessLock() {
  if (gate_) UnmapViewOfFile(gate_);
  if (section_) CloseHandle(section_);
  if (wake_) CloseHandle(wake_);
}

bool CrossProcessLock::open(const std::string& name) {
  // Backed by no file: it starts zeroed (free) whenever the first process
  // makes it, so no stale holder survives the last user.
  section_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Gate),
                                (name + ".gate").c_str());
  if (!section_) return false;
  gate_ = static_cast<Gate*>(MapViewOfFile(section_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Gate)));
  wake_ = CreateEventA(nullptr, FALSE, FALSE, (name + ".wake").c_str());
  return gate_ && wake_;
}

bool CrossProcessLock::ownerGone(LONG64 owner) {
  const DWORD process = DWORD(uint64_t(owner) >> 32), thread = DWORD(owner);
  HANDLE h = OpenThread(SYNCHRONIZE, FALSE, thread);
  if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
  CloseHandle(h);
  if (ended) return true;
  // A thread id reused by another process is no holder either.
  h = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool processEnded = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
  CloseHandle(h);
  return processEnded;
}

void CrossProcessLock::acquire() {
  const LONG64 me = self();
  if (InterlockedCompareExchange64(&gate_->owner, 0, 0) == me) {
    ++gate_->depth;
    return;
  }
  for (int spin = 0;; ++spin) {
    const LONG64 owner = InterlockedCompareExchange64(&gate_->owner, me, 0);
    if (owner == 0) return;
    if (spin < kSpins) {
      YieldProcessor();
      continue;
    }
    // Counted before the second look, so a release that follows it sees a
    // waiter and signals.
    InterlockedIncrement(&gate_->waiters);
    const LONG64 again = InterlockedCompareExchange64(&gate_->owner, me, 0);
    if (again == 0) {
      InterlockedDecrement(&gate_->waiters);
      return;
    }
    const DWORD waited = WaitForSingleObject(wake_, kWaitMs);
    InterlockedDecrement(&gate_->waiters);
    if (waited == WAIT_TIMEOUT && ownerGone(again) &&
        InterlockedCompareExchange64(&gate_->owner, me, again) == again) {
      gate_->depth = 0;
      return;
    }
  }
}

void CrossProcessLock::release() {
  if (gate_->depth > 0) {
    --gate_->depth;
    return;
  }
  InterlockedExchange64(&gate_->owner, 0);
  if (gate_->waiters > 0) SetEvent(wake_);
}

}  // namespace kest
