// Thread-local-storage indexes and the runtime's own memory given back when
// a library is unloaded.
//
// The threads layer under the C++ runtime, linked statically into every
// library of the package, takes one TLS index the first time code of the
// library asks for its thread's record (a thrown exception or the first
// call of a function with a static local is enough) and never frees it. A
// library that is loaded and freed over and over, like the driver for every
// scanner session, would so use up the process's indexes after about a
// thousand sessions. The library's own calls of TlsAlloc and TlsFree come
// here, through the import slots this file defines in place of the
// system's; whatever is still held is freed when the library is unloaded.
//
// Two more things of the runtime outlive an unload unless given back here:
// the record the threads layer made for the unloading thread (with a copy
// of the thread's handle and an event), which it frees only when the thread
// ends, and the C++ runtime's reserve for throwing exceptions when memory
// runs out (about 73 KB), which it never frees.
#include <windows.h>

// The threads layer's callback for thread and process events (its entry in
// the image's TLS callbacks), and the C++ runtime's release of its reserve.
extern "C" const PIMAGE_TLS_CALLBACK __xl_f;
extern "C" IMAGE_DOS_HEADER __ImageBase;
namespace __gnu_cxx {
void __freeres();
}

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

// At process exit the system takes everything back, and other threads,
// ended where they stood, may hold the locks a release would need.
bool processEnding() {
  using Query = BOOLEAN(WINAPI*)();
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
  return query && query();
}

struct ReleaseAtUnload {
  ~ReleaseAtUnload() {
    if (!processEnding()) {
      // The thread's record first: the threads layer finds it through its
      // TLS index, freed below.
      if (__xl_f) __xl_f(&__ImageBase, DLL_THREAD_DETACH, nullptr);
      __gnu_cxx::__freeres();
    }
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
