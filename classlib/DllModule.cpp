// The entry point of a library built on the class library; linked into
// each such library as an object of its own.
#include "WinApp.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(module);
      return AfxDllAttach(module);
    case DLL_PROCESS_DETACH:
      AfxDllDetach();
      break;
    default:
      break;
  }
  return TRUE;
}
