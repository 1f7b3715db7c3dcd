/*
 * Turns, mirrors, inverts, scales, converts, tones and cuts whole packed bitmaps. Mirroring and
 * inverting write into the block they are given; the other operations build a second block and
 * leave the source as it was, so the caller then owns both. Each operation checks that its source
 * is valid before it touches a pixel, then mostly works through the image row by row. Where a new
 * block is made, null stands for an invalid source, a refused argument or a failed allocation.
 * Progress may be null and is told after finished rows.
 */
#include "ImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Dib.h"

namespace accu {
namespace {

// Gives the palette index of pixel x for depths up to 8. Packed pixels start at the high end of a
// byte: at 4 bits an even x takes the upper half, and at 1 bit x = 5 shifts its byte right by 2.
// Any depth other than 8 or 4 is read as 1 bit, so 24-bit rows must not come here.
int readPixel(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 8:
      return row[x];
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

// Makes an empty target with the source's depth, resolution and palette. Because the palette is
// the same, callers can move raw indices across without translating colours. The caller owns the
// block.
HGLOBAL sameKind(const DibView& source, int width, int height) {
  HGLOBAL target = createDib(width, height, source.bpp(), source.header().biXPelsPerMeter,
                             source.header().biYPelsPerMeter);
  if (!target) return nullptr;
  DibView view(target);
  std::memcpy(view.palette(), source.palette(), paletteEntries(source.bpp()) * sizeof(RGBQUAD));
  return target;
}

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Builds the turned image by walking the target and fetching each pixel from the source, so every
// target pixel is written once. For a 3 x 2 source turned clockwise the target is 2 x 3, and its
// top-left pixel comes from source (0, 1), the bottom-left corner.
HGLOBAL rotateDib(HGLOBAL dib, bool clockwise, Progress* progress) {
  DibView source(dib);
  if (!source.valid()) return nullptr;
  const int w = source.width(), h = source.height();
  HGLOBAL result = sameKind(source, h, w);
  if (!result) return nullptr;
  DibView target(result);
  // A quarter turn exchanges the axes, so the two resolutions trade places too; otherwise a page
  // with unequal resolutions would change its printed proportions.
  target.header().biXPelsPerMeter = source.header().biYPelsPerMeter;
  target.header().biYPelsPerMeter = source.header().biXPelsPerMeter;
  // Target pixel (tx, ty) from the top-left: clockwise it comes from source
  // (ty, h - 1 - tx), counter-clockwise from (w - 1 - ty, tx).
  for (int ty = 0; ty < w; ++ty) {
    uint8_t* row = target.row(ty);
    for (int tx = 0; tx < h; ++tx) {
      const int sx = clockwise ? ty : w - 1 - ty;
      const int sy = clockwise ? h - 1 - tx : tx;
      copyPixel(source.row(sy), sx, row, tx, source.bpp());
    }
    if (progress) progress->step(ty + 1, w);
  }
  return result;
}

// Mirrors in place: a vertical flip exchanges whole rows, a horizontal one reverses the pixels of
// each row. An invalid block is left alone.
void flipDib(HGLOBAL dib, bool horizontal, Progress* progress) {
  DibView view(dib);
  if (!view.valid()) return;
  const int w = view.width(), h = view.height();
  if (!horizontal) {
    std::vector<uint8_t> spare(view.stride());
    // Stopping at half the height keeps each pair from being swapped back. With 5 rows, 0 and 4
    // then 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
      std::memcpy(spare.data(), view.row(y), view.stride());
      std::memcpy(view.row(y), view.row(h - 1 - y), view.stride());
      std::memcpy(view.row(h - 1 - y), spare.data(), view.stride());
      if (progress) progress->step(y + 1, h / 2);
    }
    return;
  }
  std::vector<uint8_t> copy(view.stride());
  for (int y = 0; y < h; ++y) {
    uint8_t* row = view.row(y);
    // The row is read backwards while it is written forwards, so the reads need an untouched copy;
    // without it the second half would mirror pixels already replaced.
    std::memcpy(copy.data(), row, view.stride());
    for (int x = 0; x < w; ++x) copyPixel(copy.data(), w - 1 - x, row, x, view.bpp());
    if (progress) progress->step(y + 1, h);
  }
}

void invertDib(HGLOBAL dib, Progress* progress) {
  DibView view(dib);
  if (!view.valid()) return;
  // Bilevel and grey images turn their pixels, so that their palettes keep
  // their meaning; other palette images turn their colours.
  const bool pixels = view.bpp() == 1 || view.bpp() == 24 || isGreyPalette(view.palette(), 256);
  if (!pixels) {
    for (int i = 0; i < paletteEntries(view.bpp()); ++i) {
      RGBQUAD& c = view.palette()[i];
      c.rgbRed = static_cast<uint8_t>(255 - c.rgbRed);
      c.rgbGreen = static_cast<uint8_t>(255 - c.rgbGreen);
      c.rgbBlue = static_cast<uint8_t>(255 - c.rgbBlue);
    }
    // Changing the colour table recolours the whole image, so no pixel is visited and no progress
    // is reported.
    return;
  }
  // Bytes that hold pixels, without the row padding: 10 pixels at 1 bit use 2 bytes, and 10 at 24
  // bits use 30.
  const uint32_t used = (static_cast<uint32_t>(view.width()) * view.bpp() + 7) / 8;
  for (int y = 0; y < view.height(); ++y) {
    uint8_t* row = view.row(y);
    for (uint32_t i = 0; i < used; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    // Complementing the last byte also sets the spare bits after the last pixel. For a width of 10
    // the mask is 0xC0, which keeps the two real pixels and clears the other six bits.
    if (view.bpp() == 1 && view.width() % 8) row[used - 1] &= static_cast<uint8_t>(0xFF << (8 - view.width() % 8));
    if (progress) progress->step(y + 1, view.height());
  }
}

// Scales to exactly the given size, with no regard to proportions. The source is read only, and a
// size of zero or less gives null.
HGLOBAL resizeDib(HGLOBAL dib, int width, int height) {
  DibView source(dib);
  if (!source.valid() || width <= 0 || height <= 0) return nullptr;
  HGLOBAL result = sameKind(source, width, height);
  if (!result) return nullptr;
  DibView target(result);
  const int sw = source.width(), sh = source.height();
  // Blending needs samples whose values are amounts of light. Indices into a colour palette are
  // not, since the mean of two indices may name an unrelated colour, so those images and the
  // packed depths take the nearest-pixel path.
  const bool smooth = source.bpp() == 24 || (source.bpp() == 8 && isGreyPalette(source.palette(), 256));
  const int channels = source.bpp() == 24 ? 3 : 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = target.row(y);
    if (!smooth) {
      // Widening to 64 bits keeps the product from overflowing for large sizes. The division
      // rounds down, so the last row of 50 taken from 100 reads source row 98 and never passes the
      // end.
      const uint8_t* from = source.row(static_cast<int>(static_cast<int64_t>(y) * sh / height));
      for (int x = 0; x < width; ++x) copyPixel(from, static_cast<int>(static_cast<int64_t>(x) * sw / width), row, x, source.bpp());
      continue;
    }
    // Bilinear between the four nearest source pixels, centres aligned.
    const double fy = std::clamp((y + 0.5) * sh / height - 0.5, 0.0, sh - 1.0);
    // At the bottom edge y1 falls back to the last row, so a source one row high blends that row
    // with itself.
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
    const double wy = fy - y0;
    const uint8_t* r0 = source.row(y0);
    const uint8_t* r1 = source.row(y1);
    for (int x = 0; x < width; ++x) {
      // Going from 4 columns to 2, x = 1 gives 1.5 * 4 / 2 - 0.5 = 2.5, an even mix of columns 2
      // and 3. The clamp holds positions beyond the outer pixel centres on the edge pixel.
      const double fx = std::clamp((x + 0.5) * sw / width - 0.5, 0.0, sw - 1.0);
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
      const double wx = fx - x0;
      for (int c = 0; c < channels; ++c) {
        const double top = r0[x0 * channels + c] * (1 - wx) + r0[x1 * channels + c] * wx;
        const double bottom = r1[x0 * channels + c] * (1 - wx) + r1[x1 * channels + c] * wx;
        row[x * channels + c] = clampByte(static_cast<int>(top * (1 - wy) + bottom * wy + 0.5));
      }
    }
  }
  return result;
}

// Produces 8 or 24 bits from any source depth and refuses other targets. A source already at the
// wanted depth still yields a new block.
HGLOBAL convertDib(HGLOBAL dib, int bitsPerPixel) {
  DibView source(dib);
  if (!source.valid() || (bitsPerPixel != 8 && bitsPerPixel != 24)) return nullptr;
  const int w = source.width(), h = source.height();
  HGLOBAL result = createDib(w, h, bitsPerPixel, source.header().biXPelsPerMeter, source.header().biYPelsPerMeter);
  if (!result) return nullptr;
  DibView target(result);
  if (bitsPerPixel == 24) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* from = source.row(y);
      uint8_t* to = target.row(y);
      for (int x = 0; x < w; ++x) {
        const Rgb c = pixelColour(source, from, x);
        to[x * 3] = c.b;
        to[x * 3 + 1] = c.g;
        to[x * 3 + 2] = c.r;
      }
    }
    return result;
  }
  if (source.bpp() <= 8) {
    // The same indices over the same colours.
    std::memcpy(target.palette(), source.palette(), paletteEntries(source.bpp()) * sizeof(RGBQUAD));
    // Fills the entries the smaller source palette did not have, so all 256 are defined.
    for (int i = paletteEntries(source.bpp()); i < 256; ++i) target.palette()[i] = RGBQUAD{0, 0, 0, 0};
    for (int y = 0; y < h; ++y) {
      const uint8_t* from = source.row(y);
      uint8_t* to = target.row(y);
      for (int x = 0; x < w; ++x) to[x] = static_cast<uint8_t>(readPixel(from, x, source.bpp()));
    }
    return result;
  }
  // Colour to 8 bits: a fixed table of 6 x 7 x 6 levels, error-free enough
  // for handing pages to other programs and keeping the table predictable.
  for (int i = 0; i < 252; ++i) {
    // Undoes the index r * 42 + g * 6 + b that the pixel loop below writes; the two must change
    // together.
    const int r = i / 42, g = (i / 6) % 7, b = i % 6;
    target.palette()[i] = RGBQUAD{static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 255 / 6),
                                  static_cast<uint8_t>(r * 51), 0};
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = source.row(y);
    uint8_t* to = target.row(y);
    for (int x = 0; x < w; ++x) {
      // Adding 127 rounds to the nearest level. Red 255, green 128, blue 0 become levels 5, 3, 0
      // and index 228, whose table entry is 255, 127, 0. The highest index is 251.
      const int r = (from[x * 3 + 2] * 5 + 127) / 255;
      const int g = (from[x * 3 + 1] * 6 + 127) / 255;
      const int b = (from[x * 3] * 5 + 127) / 255;
      to[x] = static_cast<uint8_t>(r * 42 + g * 6 + b);
    }
  }
  return result;
}

// Works out the new value of all 256 levels once, then sends either the palette or the colour
// bytes of a copy through that table. Contrast 64 gives factor 2, so level 200 becomes 72 * 2 +
// 128 = 272 and is held at 255; contrast -64 gives 0.5 and level 164.
HGLOBAL adjustDib(HGLOBAL dib, int contrast, int brightness) {
  DibView source(dib);
  if (!source.valid()) return nullptr;
  contrast = std::clamp(contrast, -127, 128);
  brightness = std::clamp(brightness, -127, 128);
  // Contrast turns around the middle grey; 128 is the steepest.
  const double factor = contrast >= 0 ? 128.0 / std::max(1, 128 - contrast) : (128.0 + contrast) / 128.0;
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = clampByte(static_cast<int>(std::lround((v - 128) * factor + 128 + brightness)));
  HGLOBAL result = copyDib(&source.header());
  if (!result) return nullptr;
  DibView target(result);
  // Bilevel pages keep black and white.
  if (target.bpp() == 1) return result;
  if (target.bpp() <= 8) {
    for (int i = 0; i < paletteEntries(target.bpp()); ++i) {
      RGBQUAD& c = target.palette()[i];
      // RGBQUAD lists blue first, hence the order. The new entry is complete before it is
      // assigned, so reading c on the right is sound.
      c = RGBQUAD{table[c.rgbBlue], table[c.rgbGreen], table[c.rgbRed], 0};
    }
  } else {
    for (int y = 0; y < target.height(); ++y) {
      uint8_t* row = target.row(y);
      for (int i = 0; i < target.width() * 3; ++i) row[i] = table[row[i]];
    }
  }
  return result;
}

// Copies a rectangle that must lie inside the source; only its size is checked here.
HGLOBAL cropDib(HGLOBAL dib, int left, int top, int width, int height) {
  DibView source(dib);
  if (!source.valid() || width <= 0 || height <= 0) return nullptr;
  HGLOBAL result = sameKind(source, width, height);
  if (!result) return nullptr;
  DibView target(result);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = source.row(top + y);
    uint8_t* to = target.row(y);
    // Whole-byte pixels can be copied as one run. Packed pixels may start in the middle of a byte,
    // so they move one at a time.
    if (source.bpp() >= 8) {
      const int bytes = source.bpp() / 8;
      std::memcpy(to, from + static_cast<size_t>(left) * bytes, static_cast<size_t>(width) * bytes);
    } else {
      for (int x = 0; x < width; ++x) copyPixel(from, left + x, to, x, source.bpp());
    }
  }
  return result;
}

}  // namespace accu
