/*
 * Copies a rectangle out of a packed bottom-up DIB into a newly allocated one and hands that to
 * the image library. The header and colour table are taken over with new sizes, then the rows are
 * copied with a bit shift, so images below 8 bits can be cut at any pixel.
 */
#include "CropImage.h"

#include <cstdint>
#include <cstring>

#include "ImageLibrary.h"

int CropImage(int image, const RECT& rect) {
  int32_t width = 0, height = 0, bits = 0;
  HGLOBAL source = IMG_get_dib(image, &width, &height, &bits);
  const int cutWidth = rect.right - rect.left, cutHeight = rect.bottom - rect.top;
  // right and bottom are exclusive, so a rectangle ending exactly at width or height is accepted.
  if (!source || bits <= 0 || cutWidth <= 0 || cutHeight <= 0 || rect.left < 0 || rect.top < 0 ||
      rect.right > width || rect.bottom > height)
    return -1;
  IMG_set_rect(image, 0, 0, width, height);
  const auto* from = static_cast<const uint8_t*>(::GlobalLock(source));
  if (!from) return -1;
  // 40 bytes of header plus 4 per colour table entry: 1064 at 8 bits, 48 at 1 bit, just 40 above 8
  // bits.
  const size_t headerSize = 40 + (bits <= 8 ? 4u << bits : 0u);
  // Rows are padded to 4 bytes: 33 pixels of 1 bit take 8.
  const size_t sourceRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t targetRow = ((static_cast<size_t>(cutWidth) * bits + 31) / 32) * 4;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, headerSize + targetRow * cutHeight);
  auto* to = block ? static_cast<uint8_t*>(::GlobalLock(block)) : nullptr;
  if (!to) {
    if (block) ::GlobalFree(block);
    ::GlobalUnlock(source);
    return -1;
  }
  std::memcpy(to, from, headerSize);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(to);
  header->biWidth = cutWidth;
  header->biHeight = cutHeight;
  header->biSizeImage = static_cast<DWORD>(targetRow * cutHeight);
  // With left = 3 at 4 bits the cut starts at bit 12: offset 1, shift 4.
  const size_t startBit = static_cast<size_t>(rect.left) * bits;
  const size_t offset = startBit / 8;
  const int shift = static_cast<int>(startBit % 8);
  const size_t usedBits = static_cast<size_t>(cutWidth) * bits;
  const size_t usedBytes = (usedBits + 7) / 8;
  // Keeps the used high bits of a row's last byte: 5 pixels of 1 bit give 0xF8.
  const uint8_t lastMask = static_cast<uint8_t>(usedBits % 8 ? 0xFF << (8 - usedBits % 8) : 0xFF);
  // Rows run from the bottom: the first target row is source row height - bottom.
  const uint8_t* sourceRows = from + headerSize + sourceRow * (height - rect.bottom);
  uint8_t* targetRows = to + headerSize;
  // A shifted read looks one byte ahead, which at the right edge can lie past the row; this check
  // keeps it inside.
  auto at = [sourceRow](const uint8_t* row, size_t i) -> unsigned { return i < sourceRow ? row[i] : 0u; };
  for (int y = 0; y < cutHeight; ++y) {
    const uint8_t* s = sourceRows + sourceRow * y;
    uint8_t* t = targetRows + targetRow * y;
    for (size_t i = 0; i < usedBytes; ++i) {
      unsigned v = at(s, offset + i);
      // Joins the low bits of one byte with the high bits of the next; the cast below drops what
      // was shifted out.
      if (shift) v = (v << shift) | (at(s, offset + i + 1) >> (8 - shift));
      t[i] = static_cast<uint8_t>(v);
    }
    t[usedBytes - 1] &= lastMask;
    std::memset(t + usedBytes, 0, targetRow - usedBytes);
  }
  // Called while block is still locked, as it takes the pointer. After a negative result the block
  // still belongs to this function.
  const int cut = IMG_adopt_dib(to);
  ::GlobalUnlock(source);
  ::GlobalUnlock(block);
  if (cut < 0) {
    ::GlobalFree(block);
    return -1;
  }
  return cut;
}
