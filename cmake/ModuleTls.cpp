// Thread-local-storage indexes given back when a library is unloaded.
//
// The threads layer under the C++ runtime, linked statically into every
// library of the package, takes one TLS index the first time code of the
// library asks for its thread's record (a thrown exception is enough) and
// never frees it. A library that is loaded and freed over and over, like
// the driver for every scanner session, would so use up the process's
// indexes after about a thousand sessions. The library's own calls of
// TlsAlloc and TlsFree come here, through the import slots this file
// defines in place of the system's; whatever is still held is freed when
// the library is unloaded.
#include <windows.h>

namespace {

constexpr int kMaxHeld = 16;
// Index + 1 of each index taken through this library; 0 is a free place.
volatile LONG held[kMaxHeld];

using TlsAllocProc = DWORD(WINAPI*)();
using TlsFreeProc = BOOL(WINAPI*)(DWORD);

// The system's entries, looked up once; our own import slots now lead here.
TlsAllocProc systemTlsAlloc() {
  static TlsAllocProc proc = nullptr;  // constant initialisation, no guard
  if (!proc)
    proc = reinterpret_cast<TlsAllocProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "TlsAlloc")));
  return proc;
}

TlsFreeProc systemTlsFree() {
  static TlsFreeProc proc = nullptr;
  if (!proc)
    proc = reinterpret_cast<TlsFreeProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "TlsFree")));
  return proc;
}

DWORD WINAPI moduleTlsAlloc() {
  TlsAllocProc alloc = systemTlsAlloc();
  const DWORD index = alloc ? alloc() : TLS_OUT_OF_INDEXES;
  if (index == TLS_OUT_OF_INDEXES) return index;
  for (volatile LONG& place : held)
    if (InterlockedCompareExchange(&place, LONG(index + 1), 0) == 0) break;
  return index;
}

BOOL WINAPI moduleTlsFree(DWORD index) {
  for (volatile LONG& place : held)
    if (InterlockedCompareExchange(&place, 0, LONG(index + 1)) == LONG(index + 1)) break;
  TlsFreeProc release = systemTlsFree();
  return release ? release(index) : FALSE;
}

struct ReleaseAtUnload {
  ~ReleaseAtUnload() {
    TlsFreeProc release = systemTlsFree();
    for (volatile LONG& place : held) {
      const LONG entry = InterlockedExchange(&place, 0);
      if (entry && release) release(DWORD(entry - 1));
    }
  }
} releaseAtUnload;

}  // namespace

// The import slots the linker would otherwise take from the system's import
// library; the calls of the statically linked runtime go through them.
#if defined(_WIN64)
extern "C" DWORD(WINAPI* moduleTlsAllocSlot)() __asm__("__imp_TlsAlloc");
extern "C" BOOL(WINAPI* moduleTlsFreeSlot)(DWORD) __asm__("__imp_TlsFree");
#else
extern "C" DWORD(WINAPI* moduleTlsAllocSlot)() __asm__("__imp__TlsAlloc@0");
extern "C" BOOL(WINAPI* moduleTlsFreeSlot)(DWORD) __asm__("__imp__TlsFree@4");
#endif
DWORD(WINAPI* moduleTlsAllocSlot)() = &moduleTlsAlloc;
BOOL(WINAPI* moduleTlsFreeSlot)(DWORD) = &moduleTlsFree;
