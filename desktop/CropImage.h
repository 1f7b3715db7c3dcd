// Cutting a rectangle out of an image of the image library.
#pragma once
#include <windows.h>

// A new image holding the part rect (image pixels) of image, or -1.
// Bits beyond a source row count as 0; the new rows' padding is clear.
int CropImage(int image, const RECT& rect);
