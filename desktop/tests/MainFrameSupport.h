// What the tests and benchmarks that run the program's windows in their
// own process share: the main frame over a document, and the image
// library's settings file.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"

// The frame with its view over the document, shown; none when it could not
// be made. The document stays the caller's.
inline CMainFrame* openMainFrame(CKivApp& app, CKivDoc* doc) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKivView);
  context.m_pCurrentDoc = doc;
  doc->m_bAutoDelete = FALSE;
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  app.m_pMainWnd = frame;
  app.m_nCmdShow = SW_SHOWNORMAL;
  frame->InitialUpdateFrame(doc, TRUE);
  return frame;
}

// "accuimr5.ini" beside the image library this process loaded.
inline std::string imageLibrarySettings() {
  char library[MAX_PATH] = "";
  GetModuleFileNameA(GetModuleHandleA("accuimr5.dll"), library, MAX_PATH);
  const std::string path = library;
  return path.substr(0, path.find_last_of('\\') + 1) + "accuimr5.ini";
}

// Top-down 32-bit pixels of a part of the screen.
inline std::vector<DWORD> screenPixels(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  memcpy(pixels.data(), bits, pixels.size() * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}
