// The one way the driver waits for the device: a few looks straight after
// each other (a line or a move is mostly there at once), then a look every
// millisecond or so, sleeping in between, so that a device that keeps the
// caller waiting does not keep a processor busy as well.
#pragma once
#include <windows.h>

#include <cstdint>

namespace device_wait {
const int kQuickLooks = 16;
}

// True once ready() holds; false when timeoutMs passed first.
template <class Ready>
bool WaitForDevice(uint32_t timeoutMs, Ready ready) {
  const DWORD start = GetTickCount();
  for (int look = 0;; ++look) {
    if (ready()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    if (look >= device_wait::kQuickLooks) Sleep(1);
  }
}
