/*
 * Routes a tray call to the handler held in a function-local static, built on first use; while
 * that is empty, the shell gets the call.
 */
#include "TrayIcon.h"

#include <utility>

namespace {

TrayHandler& currentHandler() {
  static TrayHandler handler;
  return handler;
}

}  // namespace

TrayHandler SetTrayHandler(TrayHandler handler) {
  TrayHandler previous = std::move(currentHandler());
  currentHandler() = std::move(handler);
  return previous;
}

BOOL TrayNotify(DWORD operation, NOTIFYICONDATAA& data) {
  if (currentHandler()) return currentHandler()(operation, data);
  return Shell_NotifyIconA(operation, &data);
}
