/*
 * Paints a window's area with the part of the main window's picture that lies behind it, so the
 * bars look like one continuous surface. PaintBehind shifts the window's client coordinates into
 * those of the main window and copies from there. SelectProgramPalette prepares the device context
 * on 256-colour screens; a palette it returns has to be selected back after drawing.
 */
#include "BarBackground.h"

#include <algorithm>

#include "KivApp.h"

HPALETTE SelectProgramPalette(HDC dc) {
  CKivApp* app = KivApp();
  if (!app || app->deepColor || !app->palette.GetSafeHandle()) return nullptr;
  HPALETTE old = ::SelectPalette(dc, static_cast<HPALETTE>(app->palette.GetSafeHandle()), FALSE);
  ::RealizePalette(dc);
  return old;
}

void PaintBehind(HWND wnd, HDC dc, const RECT& area) {
  CKivApp* app = KivApp();
  HBITMAP background = app ? static_cast<HBITMAP>(app->background.GetSafeHandle()) : nullptr;
  HWND mainWnd = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  if (!background || !mainWnd) {
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
    return;
  }
  POINT origin = {0, 0};
  ::MapWindowPoints(wnd, mainWnd, &origin, 1);
  // Where the window reaches past the picture it is light grey.
  BITMAP size = {};
  ::GetObjectA(background, sizeof size, &size);
  if (origin.x + area.right > size.bmWidth || origin.y + area.bottom > size.bmHeight)
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  HPALETTE oldPalette = SelectProgramPalette(dc);
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(memory, background);
  // In window coordinates the picture ends at its width less origin.x: with a 1024-pixel picture
  // and a window at 900, an area from 0 to 200 gets 124 pixels and the rest stays grey.
  const int width = std::min<int>(area.right, size.bmWidth - origin.x) - area.left;
  const int height = std::min<int>(area.bottom, size.bmHeight - origin.y) - area.top;
  if (width > 0 && height > 0)
    ::BitBlt(dc, area.left, area.top, width, height, memory, origin.x + area.left, origin.y + area.top, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  if (oldPalette) ::SelectPalette(dc, oldPalette, FALSE);
}
