#include "HelpSeam.h"

namespace {

HelpHandler& currentHandler() {
  static HelpHandler handler;
  return handler;
}

}  // namespace

HelpHandler SetHelpHandler(HelpHandler handler) {
  HelpHandler previous = currentHandler();
  currentHandler() = std::move(handler);
  return previous;
}

void CallHelp(const HelpRequest& request) {
  if (currentHandler()) {
    currentHandler()(request);
    return;
  }
  ::WinHelpA(request.owner, request.helpFile, request.command, request.data);
}
