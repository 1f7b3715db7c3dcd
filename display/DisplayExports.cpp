// The three exports over the process-wide display object. Nothing may escape
// them: a failure becomes the result the callers know (0, nothing drawn).
#include "DisplayExports.h"

#include "ImageDisplay.h"

int32_t WINAPI WinADisplayImg(uint16_t bitsPerPixel, int32_t width, int32_t height,
                              const uint8_t* lines) {
  try {
    ImageDisplay* display = theImageDisplay();
    return display ? display->prepare(bitsPerPixel, width, height, lines) : 0;
  } catch (...) {
    return 0;
  }
}

int32_t WINAPI WinBDisplayImg(HDC dc, const POINT* origin, const POINT* scroll,
                              const RECT* destination, int32_t zoom) {
  try {
    if (ImageDisplay* display = theImageDisplay())
      display->draw(dc, origin ? *origin : POINT{0, 0}, scroll ? *scroll : POINT{0, 0},
                    destination, zoom);
  } catch (...) {
  }
  return 0;
}

void WINAPI WinCDisplayImg() {}
