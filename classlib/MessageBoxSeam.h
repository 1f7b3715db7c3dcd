// Every message box of the modules built on the class library goes through
// ShowMessageBox. A test installs a handler to see the box and answer it in
// the user's place; without one the real box is shown.
#pragma once
#include <windows.h>

#include <functional>

struct MessageBoxRequest {
  // None: the window the user is working in (DefaultMessageBoxOwner), which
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

// The main window's last active pop-up while one is shown and enabled (a
// modal dialog), else the main window; none without a main window. A box
// owned by the main window under a modal dialog would enable the main
// window again when it ends and hand it the activation, while the dialog
// still waits for its answer.
HWND DefaultMessageBoxOwner();
