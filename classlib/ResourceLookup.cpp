/*
 * Chooses the resource module if it holds the resource, otherwise the instance module, unchecked.
 */
#include "WinApp.h"

HINSTANCE AfxFindResourceHandle(const char* name, const char* type) {
  HINSTANCE chosen = AfxGetResourceHandle();
  if (chosen != AfxGetInstanceHandle() && !::FindResourceA(chosen, name, type)) chosen = AfxGetInstanceHandle();
  return chosen;
}
