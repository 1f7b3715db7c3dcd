// The display library VISPA32: paints raw scan lines into a device context.
// Linked by ordinal; the three are called in this order in a paint handler:
//   @1 WinADisplayImg  prepares a bitmap from top-down lines,
//   @2 WinBDisplayImg  draws it and releases its bits,
//   @3 WinCDisplayImg  does nothing.
#pragma once
#include <cstdint>
#include <windows.h>

enum : uint16_t {
  DISPLAY_ORDINAL_PREPARE = 1,
  DISPLAY_ORDINAL_DRAW = 2,
  DISPLAY_ORDINAL_FINISH = 3,
};

extern "C" {

// bitsPerPixel 1, 8 or 24; lines are top-down and unpadded: (width * bits + 7) / 8
// bytes each (1-bit: first pixel in the most significant bit, a set bit drawn
// white and a clear bit black, the library's own convention that its outside
// callers rely on; 24-bit: red, green, blue). Returns 1 when the image is
// prepared, 0 on failure.
int32_t WINAPI WinADisplayImg(uint16_t bitsPerPixel, int32_t width, int32_t height,
                              const uint8_t* lines);

// Draws the prepared image with its top-left corner at origin. zoom 1 stretches
// the whole image over destination; 2, 4 or 8 magnify from the scroll position
// (in magnified pixels) over (0, 0, destination.right, destination.bottom); any
// other zoom draws 1:1 from the scroll position. Always returns 0.
int32_t WINAPI WinBDisplayImg(HDC dc, const POINT* origin, const POINT* scroll,
                              const RECT* destination, int32_t zoom);

void WINAPI WinCDisplayImg();

typedef int32_t(WINAPI* WinADisplayImgProc)(uint16_t, int32_t, int32_t, const uint8_t*);
typedef int32_t(WINAPI* WinBDisplayImgProc)(HDC, const POINT*, const POINT*, const RECT*,
                                            int32_t);
typedef void(WINAPI* WinCDisplayImgProc)();
}
