// Packed DIBs with known pixels for the image library's tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// A packed DIB of width x height at bpp (1, 4, 8 or 24) and dpi, its
// pixels a pattern that differs in every row and column; grey gives an
// 8-bit image a grey ramp, otherwise indexed images get a colourful table.
inline std::vector<uint8_t> makeTestDib(int width, int height, int bpp, int dpi, bool grey = false) {
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  const uint32_t stride = ((width * bpp + 31) / 32) * 4;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + entries * 4 + stride * height, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  h->biSize = sizeof *h;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bpp);
  h->biXPelsPerMeter = dpi;
  h->biYPelsPerMeter = dpi;
  h->biClrUsed = static_cast<DWORD>(entries);
  auto* palette = reinterpret_cast<RGBQUAD*>(h + 1);
  for (int i = 0; i < entries; ++i) {
    if (bpp == 1) {
      palette[i] = i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
    } else if (grey) {
      palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    } else {
      palette[i] = RGBQUAD{static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i * 11), static_cast<BYTE>(i * 91 + 7), 0};
    }
  }
  uint8_t* bits = reinterpret_cast<uint8_t*>(palette + entries);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      switch (bpp) {
        case 1:
          if ((x * 7 + y * 3) % 5 < 2) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>(((x + 2 * y) % 16) << ((x % 2) ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(grey ? (x * 3 + y * 5) % 256 : (x + 3 * y) % 256);
          break;
        default:
          row[x * 3] = static_cast<uint8_t>(x * 5 + y);
          row[x * 3 + 1] = static_cast<uint8_t>(y * 3);
          row[x * 3 + 2] = static_cast<uint8_t>(255 - x);
          break;
      }
    }
  }
  return dib;
}

// Colour of pixel (x, y from the top) of a packed DIB, as 0xRRGGBB.
inline uint32_t dibPixel(const uint8_t* dib, int x, int y) {
  auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  const int bpp = h->biBitCount;
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  const uint32_t stride = ((h->biWidth * bpp + 31) / 32) * 4;
  auto* palette = reinterpret_cast<const RGBQUAD*>(h + 1);
  const uint8_t* row = reinterpret_cast<const uint8_t*>(palette + entries) + static_cast<size_t>(h->biHeight - 1 - y) * stride;
  int index = 0;
  switch (bpp) {
    case 24:
      return static_cast<uint32_t>(row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3]);
    case 8:
      index = row[x];
      break;
    case 4:
      index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 15;
      break;
    default:
      index = (row[x / 8] >> (7 - x % 8)) & 1;
      break;
  }
  return static_cast<uint32_t>(palette[index].rgbRed << 16 | palette[index].rgbGreen << 8 | palette[index].rgbBlue);
}
