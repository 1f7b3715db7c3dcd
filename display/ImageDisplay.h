// The one display object of the process: holds the image prepared by
// WinADisplayImg until WinBDisplayImg has drawn it.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "GdiHandles.h"

class ImageDisplay {
 public:
  ImageDisplay();
  ImageDisplay(const ImageDisplay&) = delete;
  ImageDisplay& operator=(const ImageDisplay&) = delete;

  // Set for a screen of 256 colours: 24-bit images are then dithered to the
  // colour cube when fitted. Decided once from the screen; settable so that
  // the 256-colour road can be taken on any screen.
  bool paletteDisplay() const { return paletteDisplay_; }
  void setPaletteDisplay(bool on) { paletteDisplay_ = on; }

  // Top-down, unpadded lines of 1, 8 or 24 bits a pixel into a bottom-up DIB.
  // Returns 1 when the image is ready to draw, else 0 (and nothing is drawn).
  int32_t prepare(uint16_t bitsPerPixel, int32_t width, int32_t height, const uint8_t* lines);

  // Draws the prepared image (see WinBDisplayImg), then releases its bits.
  void draw(HDC dc, POINT origin, POINT scroll, const RECT* destination, int32_t zoom);

 private:
  bool setImage();
  void drawMagnified(HDC dc, const BYTE* bits, const BITMAPINFO* info, const RECT& destination,
                     POINT scroll) const;
  void drawFitted(HDC dc, const BYTE* bits, const BITMAPINFO* info, const RECT& destination) const;
  void drawDithered(HDC dc, const BYTE* bits, const RECT& destination) const;

  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint16_t colourCount_ = 0;  // 0 for 24-bit, 2 for 1-bit, 256 for 8-bit
  uint16_t bitCount_ = 0;
  size_t rowBytes_ = 0;       // stride of the bottom-up rows

  GlobalBlock bits_;  // movable; present from a successful prepare to the draw
  GlobalBlock info_;  // BITMAPINFO with a full 256-entry table
  PaletteHandle palette_;

  bool magnify_ = true;
  int shift_ = 0;
  bool paletteDisplay_ = false;
  bool dither_ = false;
};

// The process-wide object, made at attach and destroyed at detach.
ImageDisplay* theImageDisplay();
bool createImageDisplay();
void destroyImageDisplay();
