#include "MessageBoxSeam.h"

#include <utility>

namespace {

MessageBoxHandler& currentHandler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = std::move(currentHandler());
  currentHandler() = std::move(handler);
  return previous;
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (currentHandler()) return currentHandler()(request);
  if (request.sound >= 0) MessageBeep(static_cast<UINT>(request.sound));
  return MessageBoxA(request.owner, request.text ? request.text : "",
                     request.caption ? request.caption : "", request.style);
}
