// The process's committed private memory, for tests that watch for leaks
// (Wine leaves PrivateUsage at 0; PagefileUsage counts the same).
#pragma once
#include <windows.h>
#include <psapi.h>

inline SIZE_T committedBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PagefileUsage;
}
