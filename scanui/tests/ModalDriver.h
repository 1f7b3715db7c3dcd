// Acting inside a modal dialog's own loop, and reading a window's state
// back: what the tests of dialogs share.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Runs body on the dialog of the caption once it shows, from inside its
// modal loop; body must end the dialog. Ends it with Cancel when body
// did not within a few seconds.
class ModalDriver {
 public:
  ModalDriver(const char* caption, std::function<void(HWND)> body);
  ~ModalDriver();
  bool ran() const { return ran_; }

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
  std::string caption_;
  std::function<void(HWND)> body_;
  UINT_PTR timer_;
  DWORD start_;
  bool ran_ = false;
};

// The colour of a window's pixel as it shows now.
COLORREF windowPixel(HWND window, int x, int y);
// Whether the child control is visible.
bool shown(HWND dialog, int id);
std::string itemText(HWND dialog, int id);
