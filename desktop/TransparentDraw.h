// Pictures drawn over what lies behind them: the colour of a picture's
// top-left pixel is see-through.
#pragma once
#include <windows.h>

// Draws picture at (x, y) of dc, whose pixels there already show the
// background: a mask of the key colour cuts the picture's shape out
// (AND), the picture with its key pixels made black is added (OR).
void DrawTransparent(HDC dc, int x, int y, HBITMAP picture);
// The same for the part (sx, sy, w, h) of a strip of pictures, whose
// top-left pixel gives the key colour.
void DrawTransparentPart(HDC dc, int x, int y, HBITMAP picture, int sx, int sy, int w, int h);
// A region of the picture's pixels that are not its key colour, for a
// window that must show what lies under it around the picture.
HRGN PictureRegion(HBITMAP picture);
