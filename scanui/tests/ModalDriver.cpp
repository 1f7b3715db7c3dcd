/*
 * Runs a test's function inside a modal dialog by means of a thread timer, which the dialog's own
 * message loop dispatches. Each tick looks for a visible window with the caption, runs the
 * function once, and later cancels a dialog that stays open.
 */
#include "ModalDriver.h"

namespace {
// The timer callback carries no user pointer, so it finds its driver here; only one driver can be
// active at a time.
ModalDriver* activeDriver = nullptr;
}

ModalDriver::ModalDriver(const char* caption, std::function<void(HWND)> body)
    : caption_(caption), body_(std::move(body)), start_(::GetTickCount()) {
  activeDriver = this;
  timer_ = ::SetTimer(nullptr, 0, 20, tick);
}

ModalDriver::~ModalDriver() {
  ::KillTimer(nullptr, timer_);
  activeDriver = nullptr;
}

void CALLBACK ModalDriver::tick(HWND, UINT, UINT_PTR, DWORD) {
  ModalDriver* self = activeDriver;
  if (!self) return;
  HWND dialog = ::FindWindowA(nullptr, self->caption_.c_str());
  if (self->ran_) {
    if (dialog && ::IsWindowVisible(dialog) && ::GetTickCount() - self->start_ > 5000)
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (!dialog || !::IsWindowVisible(dialog)) return;
  // Set before body runs, because body may pump messages and a nested tick would otherwise start
  // it again.
  self->ran_ = true;
  self->start_ = ::GetTickCount();
  self->body_(dialog);
}

COLORREF windowPixel(HWND window, int x, int y) {
  HDC dc = ::GetDC(window);
  const COLORREF colour = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return colour;
}

bool shown(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  // Tests the control's own style bit, since IsWindowVisible would also need every parent to be
  // visible.
  return control && (::GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
}

std::string itemText(HWND dialog, int id) {
  char text[256] = "";
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
