// Saves part of the screen as a 24-bit BMP file for a person to look at,
// and reads single pixels of the screen.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Copies a rectangle of the screen into a bitmap in memory and writes that as a file; a window's
// shot is the same copy taken over the window's outer rectangle. An empty or inverted area is
// refused before any drawing object is made. The pump runs the calling thread's message loop while
// a test waits for a condition, so its windows go on handling messages meanwhile.
inline bool saveScreenArea(const RECT& area, const std::string& path) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height makes the rows run bottom-up, the order a BMP file uses, so the bits can be
  // written as they lie.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // GDI may batch its drawing; the copy must be finished before the bits are read directly.
  GdiFlush();
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) & ~3u);
  const DWORD imageBytes = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = header.bfOffBits + imageBytes;
  bool ok = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD done = 0;
    ok = WriteFile(file, &header, sizeof header, &done, nullptr) &&
         WriteFile(file, &info.bmiHeader, sizeof info.bmiHeader, &done, nullptr) &&
         WriteFile(file, bits, imageBytes, &done, nullptr);
    CloseHandle(file);
  }
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

inline bool saveWindowShot(HWND window, const std::string& path) {
  RECT area;
  return GetWindowRect(window, &area) && saveScreenArea(area, path);
}

// Where screenshots go: the folder named by KEST_SHOTS, else the current one.
inline std::string screenshotPath(const std::string& name) {
  char folder[MAX_PATH] = "";
  DWORD length = GetEnvironmentVariableA("KEST_SHOTS", folder, MAX_PATH);
  // The length is 0 when the variable is unset or empty, and the size needed when the folder does
  // not fit.
  if (length == 0 || length >= MAX_PATH) return name;
  return std::string(folder) + "\\" + name;
}

// Dispatches this thread's messages until done() or the time runs out.
template <class Done>
bool pumpUntil(Done done, DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  MSG msg;
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start > timeoutMs) return false;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      // Waits for input for 10 ms at most, so done() is asked again even when no message comes.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  return true;
}
