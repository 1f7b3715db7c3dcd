// The desktop picture continued behind the bars and their controls: a
// window's client area painted with the part of the background bitmap
// that lies behind it in the main window (light grey without a picture).
#pragma once
#include <windows.h>

void PaintBehind(HWND wnd, HDC dc, const RECT& area);
// Selects and realises the program's palette on screens of 256 colours;
// returns the palette that was selected before (or none).
HPALETTE SelectProgramPalette(HDC dc);
