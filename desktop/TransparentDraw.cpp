/*
 * Treats the colour of a bitmap's top-left pixel as see-through, in two independent ways. The
 * drawing functions combine picture and background through a monochrome mask, the whole picture
 * being just a part that starts at (0, 0). PictureRegion instead reads the pixels and joins the
 * runs of other colours into a region.
 */
#include "TransparentDraw.h"

#include <vector>

void DrawTransparent(HDC dc, int x, int y, HBITMAP picture) {
  BITMAP info = {};
  if (!picture || !::GetObjectA(picture, sizeof info, &info)) return;
  DrawTransparentPart(dc, x, y, picture, 0, 0, info.bmWidth, info.bmHeight);
}

// The picture itself is changed between the two SRCINVERT steps and restored by the second, so
// nothing else may use it meanwhile. It must not be selected into another DC either, as a bitmap
// fits in one at a time.
void DrawTransparentPart(HDC dc, int x, int y, HBITMAP picture, int sx, int sy, int w, int h) {
  if (!picture || w <= 0 || h <= 0) return;
  HDC pictureDc = ::CreateCompatibleDC(dc);
  HDC maskDc = ::CreateCompatibleDC(dc);
  HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldPicture = ::SelectObject(pictureDc, picture);
  HGDIOBJ oldMask = ::SelectObject(maskDc, mask);
  const COLORREF key = ::GetPixel(pictureDc, 0, 0);
  // Mask: 1 where the picture shows its key colour.
  ::SetBkColor(pictureDc, key);
  ::BitBlt(maskDc, 0, 0, w, h, pictureDc, sx, sy, SRCCOPY);
  // The background keeps the key's places and goes black under the picture.
  const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  // A monochrome source paints its 0 bits in the text colour and its 1 bits in the background
  // colour: AND with black clears, AND with white keeps.
  const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
  ::BitBlt(dc, x, y, w, h, maskDc, 0, 0, SRCAND);
  // The picture's key pixels become black (XOR with the key), are added,
  // and the same XOR gives the picture back.
  ::SetTextColor(pictureDc, RGB(0, 0, 0));
  ::SetBkColor(pictureDc, key);
  ::BitBlt(pictureDc, sx, sy, w, h, maskDc, 0, 0, SRCINVERT);
  ::BitBlt(dc, x, y, w, h, pictureDc, sx, sy, SRCPAINT);
  ::BitBlt(pictureDc, sx, sy, w, h, maskDc, 0, 0, SRCINVERT);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SelectObject(maskDc, oldMask);
  ::SelectObject(pictureDc, oldPicture);
  ::DeleteObject(mask);
  ::DeleteDC(maskDc);
  ::DeleteDC(pictureDc);
}

HRGN PictureRegion(HBITMAP picture) {
  BITMAP info = {};
  if (!picture || !::GetObjectA(picture, sizeof info, &info)) return nullptr;
  const int w = info.bmWidth, h = info.bmHeight;
  HDC dc = ::CreateCompatibleDC(nullptr);
  BITMAPINFO bi = {};
  // The negative height asks for rows from the top down, so pixels[0] is the top-left pixel and
  // row y starts at y * w.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
  const bool read = ::GetDIBits(dc, picture, 0, h, pixels.data(), &bi, DIB_RGB_COLORS) == h;
  ::DeleteDC(dc);
  if (!read) return nullptr;
  // The high byte of a 32-bit BI_RGB pixel carries no colour and is masked off before comparing.
  const DWORD key = pixels[0] & 0xFFFFFF;
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      while (x < w && (pixels[y * w + x] & 0xFFFFFF) == key) ++x;
      const int start = x;
      while (x < w && (pixels[y * w + x] & 0xFFFFFF) != key) ++x;
      // With key pixels at 0, 1 and 5 in a row of six, start is 2 and x is 5; the right edge is
      // exclusive. Key pixels ending a row leave x equal to start and add nothing.
      if (x > start) {
        HRGN run = ::CreateRectRgn(start, y, x, y + 1);
        ::CombineRgn(region, region, run, RGN_OR);
        ::DeleteObject(run);
      }
    }
  }
  // The caller owns the region. It is empty, not null, when every pixel has the key colour.
  return region;
}
