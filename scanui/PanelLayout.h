// Where the settings panels put their controls: fixed client pixels, and
// for bitmap buttons their pictures (normal, pressed, focus, disabled) and
// bubble help text.
#pragma once
#include <windows.h>

#include <cstddef>

struct ControlPlace {
  int id, x, y, width, height;
};

struct PanelButton {
  ControlPlace place;
  UINT bitmaps[4];
  UINT tip;
};

template <size_t N>
void PlaceControls(HWND window, const ControlPlace (&places)[N]) {
  for (const ControlPlace& c : places)
    ::SetWindowPos(::GetDlgItem(window, c.id), nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

template <size_t N>
void PlaceControls(HWND window, const PanelButton (&buttons)[N]) {
  for (const PanelButton& b : buttons) {
    const ControlPlace& c = b.place;
    ::SetWindowPos(::GetDlgItem(window, c.id), nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
