/*
 * Routes warnings and replaceable system calls through one shared table.
 */
#include "SystemCalls.h"

const char* const kOutOfMemory = "Out of memory";
const char* const kCannotCreatePalette = "Cannot create logical palette";

SystemCalls& systemCalls() {
  // Built on first use; callers get a reference, so replacements persist.
  static SystemCalls calls{GlobalAlloc, CreatePalette, MessageBoxA};
  return calls;
}

void showError(const char* text) {
  systemCalls().messageBox(nullptr, text, "Error", MB_TASKMODAL | MB_ICONWARNING);
}
