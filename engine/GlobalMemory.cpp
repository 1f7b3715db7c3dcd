/*
 * Allocates global memory with a message to the user on failure, and frees it, ignoring null.
 */
#include "EngineStrings.h"
#include "LibraryUtils.h"

HGLOBAL GlobalAllocOrWarn(HWND owner, UINT flags, SIZE_T size) {
  HGLOBAL memory = GlobalAlloc(flags, size);
  if (!memory) ShowMessage(owner, IDS_NOT_ENOUGH_MEMORY, MSG_ERROR);
  return memory;
}

void FreeGlobal(HGLOBAL memory) {
  if (!memory) return;
  GlobalUnlock(memory);
  GlobalFree(memory);
}
