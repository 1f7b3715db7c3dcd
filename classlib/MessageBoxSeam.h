// Every message box of the modules built on the class library goes through
// ShowMessageBox. A test installs a handler to see the box and answer it in
// the user's place; without one the real box is shown.
#pragma once
#include <windows.h>

#include <functional>

struct MessageBoxRequest {
  // None: the window the user is working in (DefaultModalOwner), which
  // the handler then sees as the owner.
  HWND owner;
  const char* text;
  const char* caption;
  UINT style;  // MB_* flags
  int sound;   // MessageBeep type played before the box, or -1 for none
};

typedef std::function<int(const MessageBoxRequest&)> MessageBoxHandler;

// Installs a handler (empty: the real box again); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The button pressed (IDOK, IDCANCEL, ...), or 0 when no box could be shown.
int ShowMessageBox(const MessageBoxRequest& request);

// The owner of every modal window (message box, dialog, property sheet,
// print and file dialog, help) that names none: while a modal window is up
// over the main window (which it disabled), the one the user works in, the
// main window's last active pop-up; else the main window, which the new
// window then disables. None without a main window. A modeless pop-up
// (the scanner dialog during a scan) never owns one: the main window would
// stay usable under a modal question, and a window owned by the main
// window under a modal dialog would enable it again when it ends and hand
// it the activation while the dialog still waits for its answer.
HWND DefaultModalOwner();

// A modal window of this module (message box, dialog, property sheet,
// print or file dialog) is told to a watcher twice: as it begins, before
// it takes its owner, and once it has ended, its owner given back and the
// window gone. Nested windows are told each. Whoever keeps windows of its
// own beside the main window (another module's modeless dialog) can hold
// them still meanwhile. Installs a watcher (empty: none); returns the
// previous one.
typedef std::function<void(bool begins)> ModalWindowWatcher;
ModalWindowWatcher SetModalWindowWatcher(ModalWindowWatcher watcher);

// Tells the watcher for its own lifetime; each modal road holds one.
class ModalWindowScope {
 public:
  ModalWindowScope();
  ~ModalWindowScope();
  ModalWindowScope(const ModalWindowScope&) = delete;
  ModalWindowScope& operator=(const ModalWindowScope&) = delete;
};
