/*
 * Shows message boxes, or lets an installed handler answer them, and tells a watcher when a modal
 * window begins and ends. Handler and watcher each sit in a single slot; the Set functions swap it
 * and hand back the old content, so a caller can restore it later. ShowMessageBox announces the
 * box, fills in a missing owner, then takes either the handler or the real box.
 */
#include "MessageBoxSeam.h"

#include <utility>

#include "WinApp.h"
#include "Wnd.h"

namespace {

MessageBoxHandler& currentHandler() {
  static MessageBoxHandler handler;
  return handler;
}

ModalWindowWatcher& currentWatcher() {
  static ModalWindowWatcher watcher;
  return watcher;
}

void tellWatcher(bool begins) {
  // A copy: the watcher may replace itself while it runs.
  if (ModalWindowWatcher watcher = currentWatcher()) watcher(begins);
}

}  // namespace

ModalWindowWatcher SetModalWindowWatcher(ModalWindowWatcher watcher) {
  ModalWindowWatcher previous = std::move(currentWatcher());
  currentWatcher() = std::move(watcher);
  return previous;
}

ModalWindowScope::ModalWindowScope() { tellWatcher(true); }
ModalWindowScope::~ModalWindowScope() { tellWatcher(false); }

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = std::move(currentHandler());
  currentHandler() = std::move(handler);
  return previous;
}

HWND DefaultModalOwner() {
  CWinApp* app = AfxGetApp();
  HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  if (!main || !::IsWindow(main)) return nullptr;
  if (::IsWindowEnabled(main)) return main;
  HWND popup = ::GetLastActivePopup(main);
  if (popup && popup != main && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup)) return popup;
  return main;
}

int ShowMessageBox(const MessageBoxRequest& request) {
  // Comes first so that the watcher hears of the box before an owner is looked up, and is told of
  // its end on either return below.
  ModalWindowScope modal;
  MessageBoxRequest box = request;
  if (!box.owner) box.owner = DefaultModalOwner();
  if (currentHandler()) return currentHandler()(box);
  if (box.sound >= 0) MessageBeep(static_cast<UINT>(box.sound));
  return MessageBoxA(box.owner, box.text ? box.text : "", box.caption ? box.caption : "", box.style);
}
