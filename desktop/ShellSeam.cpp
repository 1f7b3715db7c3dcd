/*
 * Sends an open request to the installed handler or, with none set, to ShellExecuteA; setting a
 * handler returns the previous one so the caller can put it back.
 */
#include "ShellSeam.h"

#include <shellapi.h>

namespace {

ShellOpenHandler& currentHandler() {
  static ShellOpenHandler handler;
  return handler;
}

}  // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
  ShellOpenHandler previous = currentHandler();
  currentHandler() = std::move(handler);
  return previous;
}

INT_PTR ShellOpen(HWND owner, const char* file, const char* folder) {
  if (currentHandler()) return currentHandler()(owner, file, folder);
  return reinterpret_cast<INT_PTR>(::ShellExecuteA(owner, "open", file, nullptr, folder, SW_SHOWNORMAL));
}
