// Whole-image operations on packed DIBs. Each makes a new DIB (null when
// memory runs out) or changes the given one in place.
#pragma once
#include <windows.h>

#include "Codec.h"

namespace accu {

HGLOBAL rotateDib(HGLOBAL dib, bool clockwise, Progress* progress);
void flipDib(HGLOBAL dib, bool horizontal, Progress* progress);
void invertDib(HGLOBAL dib, Progress* progress);
HGLOBAL resizeDib(HGLOBAL dib, int width, int height);
HGLOBAL convertDib(HGLOBAL dib, int bitsPerPixel);
// contrast and brightness from -127 to 128.
HGLOBAL adjustDib(HGLOBAL dib, int contrast, int brightness);
// The part (left, top, width, height) as a DIB of its own.
HGLOBAL cropDib(HGLOBAL dib, int left, int top, int width, int height);

}  // namespace accu
