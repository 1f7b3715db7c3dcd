// What the settings panels' tests share: a scanner session against the
// emulated scanner with the scanner dialog shown, its tool windows opened
// by their buttons, and the panels' controls pressed as a user would.
#pragma once
#include <string>
#include <vector>

#include "ScannerDialogFixture.h"
#include "WinApp.h"

class PanelTest : public ScannerDialogTest {
 protected:
  // Opens the session and shows the scanner dialog.
  HWND showDialog(WORD deviceType = 5, WORD deviceFlags = 0) {
    dialog = openAndShow(deviceType, deviceFlags);
    return dialog;
  }
  // The tool window the dialog's button opens.
  template <typename Panel>
  Panel* openPanel(UINT command) {
    ::SendMessageA(dialog, WM_COMMAND, command, 0);
    return dynamic_cast<Panel*>(theScannerDialog->ToolWindowFor(command));
  }
  static void click(HWND window, int id) {
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
  }
  // Presses and releases a step button: one step.
  static void step(HWND window, int id) {
    HWND button = ::GetDlgItem(window, id);
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  }
  static LRESULT sendMouse(HWND window, UINT message, int x, int y, WPARAM keys = 0) {
    return ::SendMessageA(window, message, keys, MAKELPARAM(x, y));
  }
  // The window's pixel at a client point (read from the window's own
  // surface: the screen may show it later).
  static COLORREF screenPixel(HWND window, int x, int y) {
    HDC dc = ::GetDC(window);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return c;
  }
  // Whether every pixel of the client rectangle is black.
  static bool allBlack(HWND window, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (screenPixel(window, x, y) != RGB(0, 0, 0)) return false;
    return true;
  }
  // Whether the window shows the library's bitmap id at a client point.
  static bool showsBitmap(HWND window, UINT id, int x, int y) {
    HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    if (!bitmap) return false;
    BITMAP info;
    ::GetObjectA(bitmap, sizeof info, &info);
    HDC screen = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    bool same = true;
    for (int v = 0; v < info.bmHeight && same; ++v)
      for (int u = 0; u < info.bmWidth && same; ++u)
        same = ::GetPixel(memory, u, v) == ::GetPixel(screen, x + u, y + v);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(window, screen);
    ::DeleteObject(bitmap);
    return same;
  }
  // Pumps the window's queued messages (paints, posted commands).
  static void pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }

  HWND dialog = nullptr;
};
