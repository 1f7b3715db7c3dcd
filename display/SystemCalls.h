// The few system calls through which the display library can fail or speak to
// the user. They go through one table so that a test can make an allocation
// fail and watch the messages without a real message box.
#pragma once
#include <windows.h>

struct SystemCalls {
  HGLOBAL(WINAPI* globalAlloc)(UINT flags, SIZE_T bytes);
  HPALETTE(WINAPI* createPalette)(const LOGPALETTE* palette);
  int(WINAPI* messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
};

SystemCalls& systemCalls();

// The library's fixed texts.
extern const char* const kOutOfMemory;
extern const char* const kCannotCreatePalette;

// A task-modal warning under the caption "Error".
void showError(const char* text);
