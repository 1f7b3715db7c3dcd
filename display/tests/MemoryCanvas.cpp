/*
 * Gives tests a drawing surface whose pixels they can read directly. The constructor selects a
 * 32-bit DIB section into a memory device context and fills it with one colour. GDI then draws
 * through the context while the reading methods look at the same memory through pixels_. They
 * flush GDI first, because drawing calls may still be queued.
 */
#include "MemoryCanvas.h"

#include <cstdio>

namespace {

// A COLORREF keeps red in the lowest byte, a 32-bit DIB pixel keeps blue there. RGB(1, 2, 3) is
// 0x030201 and becomes 0x010203.
uint32_t toDib(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory, so pixel (x, y) is at index y * width + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  pixels_ = static_cast<uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
  for (int i = 0; i < width * height; ++i) pixels_[i] = toDib(fill);
}

MemoryCanvas::~MemoryCanvas() {
  // A bitmap cannot be deleted while it is selected into a context, so the previous one goes back
  // first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

COLORREF MemoryCanvas::pixel(int x, int y) const {
  GdiFlush();
  uint32_t p = pixels_[y * width_ + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool MemoryCanvas::untouched() const {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (pixel(x, y) != kUntouched) return false;
  return true;
}

bool MemoryCanvas::saveBmp(const char* path) const {
  GdiFlush();
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width_;
  header.biHeight = -height_;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  // With four bytes a pixel each row is already a multiple of four bytes, so the memory can be
  // written in one piece.
  const DWORD imageBytes = static_cast<DWORD>(width_) * height_ * 4;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + imageBytes;
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
            std::fwrite(&header, sizeof(header), 1, out) == 1 &&
            std::fwrite(pixels_, imageBytes, 1, out) == 1;
  // The file is closed even after a failed write, and a failure to close also counts as failure.
  return std::fclose(out) == 0 && ok;
}
