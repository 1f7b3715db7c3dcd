// Drawing images, their palettes and bitmaps, and views in windows.
#pragma once
#include <windows.h>

#include "ImageStore.h"

namespace accu {

// The working rectangle stretched into (left, top, width, height).
bool drawImage(const Image& image, HDC dc, int left, int top, int width, int height, bool halftone);
// A palette of the image's colours (a halftone one above 8 bits); the caller owns it.
HPALETTE makePalette(const Image& image);
// The working rectangle as a device-dependent bitmap of width x height;
// 1-bit images as a monochrome bitmap.
HBITMAP makeBitmap(const Image& image, int width, int height);
// A packed DIB of a bitmap: 1 bit for a monochrome one, else 24 bits.
HGLOBAL dibFromBitmap(HBITMAP bitmap, HPALETTE palette);

// Views: zoom sets up scroll bars and the shown part (the working
// rectangle); scroll moves it and gives the window pixels scrolled.
void setViewZoom(Image& image, HWND window, int percent);
int scrollView(Image& image, HWND window, int code, int position, bool vertical);

}  // namespace accu
