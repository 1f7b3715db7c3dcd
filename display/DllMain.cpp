// VISPA32: one display object for the life of the process.
#include <windows.h>

#include "ImageDisplay.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return createImageDisplay() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      destroyImageDisplay();
      break;
    default:
      break;
  }
  return TRUE;
}
