// A memory device context over a 32-bit top-down DIB section: draw into it,
// read its pixels back, save it as a BMP file for a person to look at.
#pragma once
#include <windows.h>

#include <cstdint>

class MemoryCanvas {
 public:
  static constexpr COLORREF kUntouched = RGB(1, 2, 3);

  MemoryCanvas(int width, int height, COLORREF fill = kUntouched);
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  ~MemoryCanvas();

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF pixel(int x, int y) const;
  bool untouched() const;
  bool saveBmp(const char* path) const;

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;
};
