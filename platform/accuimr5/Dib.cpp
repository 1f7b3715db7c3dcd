/*
 * Creates, copies, checks and reads packed DIBs kept in global memory. dibBytes decides which
 * sizes may exist, and its 0 makes createDib, copyDib and supportedHeader refuse an image. A
 * DibView keeps the block locked while it lives, so pointers taken from it must not outlast it.
 * Blocks returned from here belong to the caller.
 */
#include "Dib.h"

#include <cstring>

namespace accu {

uint64_t dibBytes(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0) return 0;
  // For 10 x 10 pixels of 24 bits a row takes 32 bytes, so the total is 40 + 0 + 320 = 360. The
  // cap below keeps every size within a signed 32-bit number.
  uint64_t bytes = sizeof(BITMAPINFOHEADER) + paletteEntries(bitsPerPixel) * sizeof(RGBQUAD) +
                   static_cast<uint64_t>(rowBytes(width, bitsPerPixel)) * static_cast<uint64_t>(height);
  return bytes > 0x7FFFFFFFull ? 0 : bytes;
}

DibView::DibView(HGLOBAL block)
    : block_(block), header_(block ? static_cast<BITMAPINFOHEADER*>(GlobalLock(block)) : nullptr) {}

DibView::~DibView() {
  if (header_) GlobalUnlock(block_);
}

bool supportedHeader(const BITMAPINFOHEADER& h) {
  return h.biSize == sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight > 0 && h.biPlanes == 1 &&
         h.biCompression == BI_RGB &&
         (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24) &&
         dibBytes(h.biWidth, h.biHeight, h.biBitCount) != 0;
}

HGLOBAL createDib(int width, int height, int bitsPerPixel, int dpiX, int dpiY) {
  uint64_t bytes = dibBytes(width, height, bitsPerPixel);
  if (bytes == 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!block) return nullptr;
  DibView dib(block);
  BITMAPINFOHEADER& h = dib.header();
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = rowBytes(width, bitsPerPixel) * static_cast<uint32_t>(height);
  h.biXPelsPerMeter = dpiX;
  h.biYPelsPerMeter = dpiY;
  const int entries = paletteEntries(bitsPerPixel);
  h.biClrUsed = static_cast<DWORD>(entries);
  for (int i = 0; i < entries; ++i) {
    // Spreads the entries evenly from 0 to 255: 1 bit gives 0 and 255, 4 bits give steps of 17.
    // With 8 bits the level equals the index, the one order isGreyPalette accepts.
    const uint8_t level = static_cast<uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
    dib.palette()[i] = RGBQUAD{level, level, level, 0};
  }
  return block;
}

HGLOBAL copyDib(const BITMAPINFOHEADER* source) {
  if (!source || !supportedHeader(*source)) return nullptr;
  const uint64_t bytes = dibBytes(source->biWidth, source->biHeight, source->biBitCount);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
  if (!block) return nullptr;
  void* target = GlobalLock(block);
  std::memcpy(target, source, static_cast<size_t>(bytes));
  GlobalUnlock(block);
  return block;
}

bool isGreyPalette(const RGBQUAD* palette, int entries) {
  if (entries != 256) return false;
  for (int i = 0; i < entries; ++i)
    if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i) return false;
  return true;
}

bool hasOnlyGreyEntries(const RGBQUAD* palette, int entries) {
  for (int i = 0; i < entries; ++i)
    if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbRed != palette[i].rgbBlue) return false;
  return true;
}

Rgb pixelColour(const DibView& dib, const uint8_t* row, int x) {
  int index = 0;
  switch (dib.bpp()) {
    case 24:
      // DIBs store a 24-bit pixel as blue, green, red.
      return Rgb{row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    case 8:
      index = row[x];
      break;
    case 4:
      // Even pixels are in the high half of the byte: x = 5 reads the low half of row[2].
      index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
      break;
    default:
      // The leftmost pixel is the top bit: x = 10 reads bit 5 of row[1].
      index = (row[x >> 3] >> (7 - (x & 7))) & 1;
      break;
  }
  const RGBQUAD& c = dib.palette()[index];
  return Rgb{c.rgbRed, c.rgbGreen, c.rgbBlue};
}

}  // namespace accu
