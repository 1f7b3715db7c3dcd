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
//
// And the threads layer's handles: it backs each condition variable with
// two semaphores and each mutex that ever had to wait with an event, made
// the first time they are needed, and closes them only when the object is
// destroyed. Some of its objects are static and never destroyed: the first
// exception thrown in the library makes its thread-local storage create a
// key, and the lock of the key table then makes its two semaphores, left
// behind by every unload. So the library's calls of CreateSemaphoreA,
// CreateEventA and CloseHandle come here too; what is still open once the
// last of the library's exit routines has run is closed then, and a later
// close of such a handle by the runtime does nothing, as the handle's value
// may by then belong to someone else. (No library of the package hands a
// semaphore or an event it made to anyone who outlives it.)
#include <windows.h>

#include <cstdlib>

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
// The cache is a plain pointer with constant initialisation: a guarded
// static could itself need a semaphore of the threads layer.
template <class Proc>
Proc systemProc(Proc& cache, const char* name) {
  if (!cache)
    cache = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
  return cache;
}

TlsAllocProc systemTlsAllocCache;
TlsFreeProc systemTlsFreeCache;
TlsAllocProc systemTlsAlloc() { return systemProc(systemTlsAllocCache, "TlsAlloc"); }
TlsFreeProc systemTlsFree() { return systemProc(systemTlsFreeCache, "TlsFree"); }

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

// The semaphores and events made through this library and not yet closed.
// When the table is full a handle goes untracked, and stays open as before.
constexpr int kMaxHandles = 128;
PVOID volatile handles[kMaxHandles];
// Set once what was still open at the end of the unload is closed.
volatile LONG handlesClosed;

using CreateSemaphoreProc = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCSTR);
using CreateEventProc = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR);
using CloseHandleProc = BOOL(WINAPI*)(HANDLE);

CreateSemaphoreProc systemCreateSemaphore;
CreateEventProc systemCreateEvent;
CloseHandleProc systemCloseHandle;

HANDLE track(HANDLE handle) {
  if (handle)
    for (PVOID volatile& place : handles)
      if (!place && !InterlockedCompareExchangePointer(&place, handle, nullptr)) break;
  return handle;
}

HANDLE WINAPI moduleCreateSemaphore(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCSTR name) {
  return track(systemProc(systemCreateSemaphore, "CreateSemaphoreA")(security, initial, maximum, name));
}

HANDLE WINAPI moduleCreateEvent(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return track(systemProc(systemCreateEvent, "CreateEventA")(security, manualReset, initialState, name));
}

BOOL WINAPI moduleCloseHandle(HANDLE handle) {
  if (handle)
    for (PVOID volatile& place : handles)
      if (place == handle && InterlockedCompareExchangePointer(&place, nullptr, handle) == handle) {
        if (handlesClosed) return TRUE;  // closed at the unload already
        break;
      }
  return systemProc(systemCloseHandle, "CloseHandle")(handle);
}

// The library's last exit routine: every static destructor has run.
void closeHandlesLeftOpen() {
  if (processEnding()) return;
  InterlockedExchange(&handlesClosed, 1);
  const CloseHandleProc close = systemProc(systemCloseHandle, "CloseHandle");
  for (PVOID volatile& place : handles)
    if (HANDLE handle = place) close(handle);
}

// Registered among the C initialisers, before any C++ constructor can
// register a destructor, so that it runs after all of them.
int registerCloseHandlesLeftOpen() { return std::atexit(closeHandlesLeftOpen); }
__attribute__((section(".CRT$XIU"), used)) int (*const closeHandlesAtExit)() = &registerCloseHandlesLeftOpen;

}  // namespace

// The import slots the linker would otherwise take from the system's import
// library; the calls of the statically linked runtime go through them.
#if defined(_WIN64)
extern "C" DWORD(WINAPI* moduleTlsAllocSlot)() __asm__("__imp_TlsAlloc");
extern "C" BOOL(WINAPI* moduleTlsFreeSlot)(DWORD) __asm__("__imp_TlsFree");
extern "C" CreateSemaphoreProc moduleCreateSemaphoreSlot __asm__("__imp_CreateSemaphoreA");
extern "C" CreateEventProc moduleCreateEventSlot __asm__("__imp_CreateEventA");
extern "C" CloseHandleProc moduleCloseHandleSlot __asm__("__imp_CloseHandle");
#else
extern "C" DWORD(WINAPI* moduleTlsAllocSlot)() __asm__("__imp__TlsAlloc@0");
extern "C" BOOL(WINAPI* moduleTlsFreeSlot)(DWORD) __asm__("__imp__TlsFree@4");
extern "C" CreateSemaphoreProc moduleCreateSemaphoreSlot __asm__("__imp__CreateSemaphoreA@16");
extern "C" CreateEventProc moduleCreateEventSlot __asm__("__imp__CreateEventA@16");
extern "C" CloseHandleProc moduleCloseHandleSlot __asm__("__imp__CloseHandle@4");
#endif
DWORD(WINAPI* moduleTlsAllocSlot)() = &moduleTlsAlloc;
BOOL(WINAPI* moduleTlsFreeSlot)(DWORD) = &moduleTlsFree;
CreateSemaphoreProc moduleCreateSemaphoreSlot = &moduleCreateSemaphore;
CreateEventProc moduleCreateEventSlot = &moduleCreateEvent;
CloseHandleProc moduleCloseHandleSlot = &moduleCloseHandle;
