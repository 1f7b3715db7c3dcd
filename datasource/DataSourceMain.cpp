// The data source library's entry point: the engine library comes in at
// attach, and without it the source cannot load.
#include <windows.h>

#include "EngineBridge.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) return LoadEngineLibrary() ? TRUE : FALSE;
  // At process exit the engine goes with the process.
  if (reason == DLL_PROCESS_DETACH && !reserved) FreeEngineLibrary();
  return TRUE;
}
