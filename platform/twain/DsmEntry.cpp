// The exported entry of TWAIN_32.dll and the library's attach.
#include <windows.h>

#include <new>

#include "ModuleHandle.h"
#include "SourceManager.h"

namespace {
// Set at process attach; the select dialog's template is loaded from this module.
HMODULE thisModule = nullptr;
}

HMODULE sourceManagerModule() { return thisModule; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    thisModule = instance;
    // DllMain acts on the process attach only, so thread notices are not needed.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" TW_UINT16 TW_CALLINGSTYLE DSM_Entry(pTW_IDENTITY pOrigin,
                                                                     pTW_IDENTITY pDest,
                                                                     TW_UINT32 DG, TW_UINT16 DAT,
                                                                     TW_UINT16 MSG,
                                                                     TW_MEMREF pData) {
  // Callers are bound to a C interface, so exceptions end here. failed stores the condition with
  // the origin's session, where the application's next status question finds it.
  try {
    return SourceManager::instance().entry(pOrigin, pDest, DG, DAT, MSG, pData);
  } catch (const std::bad_alloc&) {
    return SourceManager::instance().failed(pOrigin, TWCC_LOWMEMORY);
  } catch (...) {
    return SourceManager::instance().failed(pOrigin, TWCC_BUMMER);
  }
}
