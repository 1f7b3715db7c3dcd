// Packed device-independent bitmaps as the library keeps them: a moveable
// global block with a 40-byte BI_RGB header, a full palette of 2^bpp entries
// up to 8 bits, then bottom-up rows padded to four bytes. The header's
// pels-per-metre fields hold dots per inch.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace accu {

inline uint32_t rowBytes(int width, int bitsPerPixel) {
  return ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel) + 31) / 32) * 4;
}
inline int paletteEntries(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0; }

// Size of a whole packed DIB, or 0 when it would not fit in 32 bits.
uint64_t dibBytes(int width, int height, int bitsPerPixel);

// A locked view of a packed DIB; unlocks when it goes.
class DibView {
 public:
  explicit DibView(HGLOBAL block);
  ~DibView();
  DibView(const DibView&) = delete;
  DibView& operator=(const DibView&) = delete;

  bool valid() const { return header_ != nullptr; }
  BITMAPINFOHEADER& header() const { return *header_; }
  int width() const { return header_->biWidth; }
  int height() const { return header_->biHeight; }
  int bpp() const { return header_->biBitCount; }
  uint32_t stride() const { return rowBytes(width(), bpp()); }
  RGBQUAD* palette() const { return reinterpret_cast<RGBQUAD*>(header_ + 1); }
  uint8_t* bits() const {
    return reinterpret_cast<uint8_t*>(palette() + paletteEntries(bpp()));
  }
  // Row y counted from the top.
  uint8_t* row(int y) const { return bits() + static_cast<size_t>(height() - 1 - y) * stride(); }

 private:
  HGLOBAL block_;
  BITMAPINFOHEADER* header_;
};

// A new zero-filled DIB: 1 bit black and white, 4 and 8 bits a grey ramp.
// Null when memory runs out.
HGLOBAL createDib(int width, int height, int bitsPerPixel, int dpiX, int dpiY);
// A copy of the packed DIB at dib (header, palette, bits); null when the
// header is not one the library holds.
HGLOBAL copyDib(const BITMAPINFOHEADER* dib);
// Whether a header describes an image the library holds.
bool supportedHeader(const BITMAPINFOHEADER& header);

bool isGreyPalette(const RGBQUAD* palette, int entries);
// Whether every entry is a shade of grey (R = G = B), in any order: such a
// page can be written as grey levels through its palette.
bool hasOnlyGreyEntries(const RGBQUAD* palette, int entries);

// Pixel of row data as 24-bit colour (palette looked up).
struct Rgb {
  uint8_t r, g, b;
};
Rgb pixelColour(const DibView& dib, const uint8_t* row, int x);

}  // namespace accu
