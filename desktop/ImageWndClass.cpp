/*
 * Registers the window class behind the image views, under the program's own module; a call that
 * finds the class already registered succeeds without registering again.
 */
#include "ImageWndClass.h"

BOOL RegisterImageWndClass() {
  WNDCLASSA wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KivImageWndClass";
  WNDCLASSA existing;
  if (::GetClassInfoA(wc.hInstance, wc.lpszClassName, &existing)) return TRUE;
  return ::RegisterClassA(&wc) != 0;
}
