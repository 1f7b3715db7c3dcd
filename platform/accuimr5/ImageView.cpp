/*
 * Connects stored images with GDI: it draws them, turns them into palettes and bitmaps, reads
 * bitmaps back, and zooms and scrolls them in a window. The image's working rectangle is the state
 * shared by these steps. Zooming and scrolling only move that rectangle and the scroll bars, and
 * drawing or making a bitmap then takes just the part inside it.
 */
#include "ImageView.h"

#include <algorithm>
#include <vector>

#include "Dib.h"
#include "ImageOps.h"

namespace accu {
namespace {

// Frees its block on every way out of a function; copying is barred because two owners would free
// the same handle twice.
struct GlobalBlock {
  explicit GlobalBlock(HGLOBAL h) : handle(h) {}
  ~GlobalBlock() {
    if (handle) GlobalFree(handle);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL handle;
};

int workWidth(const Image& image) { return image.work.right - image.work.left; }
int workHeight(const Image& image) { return image.work.bottom - image.work.top; }

}  // namespace

// Stretches the working rectangle over the given target area. The rectangle counts from the top
// but the source offset from the bottom: in an image 100 high with a work bottom of 30, the offset
// is 70. False means an invalid or empty source, or that no rows were drawn.
bool drawImage(const Image& image, HDC dc, int left, int top, int width, int height, bool halftone) {
  DibView view(image.dib);
  if (!view.valid() || workWidth(image) <= 0 || workHeight(image) <= 0) return false;
  const int oldMode = SetStretchBltMode(dc, halftone ? HALFTONE : COLORONCOLOR);
  // Windows asks for the brush origin to be set after choosing HALFTONE, or the brush pattern may
  // be misaligned.
  if (halftone) SetBrushOrgEx(dc, 0, 0, nullptr);
  // Source rows count from the bottom of the bitmap.
  const int result = StretchDIBits(dc, left, top, width, height, image.work.left,
                                   view.height() - image.work.bottom, workWidth(image), workHeight(image),
                                   view.bits(), reinterpret_cast<BITMAPINFO*>(&view.header()), DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
  return result > 0;
}

// Makes a logical palette from the image's colour table; the caller must delete it.
HPALETTE makePalette(const Image& image) {
  DibView view(image.dib);
  if (!view.valid()) return nullptr;
  const int entries = paletteEntries(view.bpp());
  // Without a colour table there is nothing to copy, so the system's halftone palette stands in.
  if (entries == 0) {
    HDC screen = GetDC(nullptr);
    HPALETTE halftone = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
    return halftone;
  }
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(entries);
  for (int i = 0; i < entries; ++i) {
    const RGBQUAD& c = view.palette()[i];
    logical->palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
  }
  return CreatePalette(logical);
}

// Cuts out the working rectangle and scales it only if its size differs from the one asked for.
// The intermediate blocks go when the function returns, and the caller owns the bitmap.
HBITMAP makeBitmap(const Image& image, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  GlobalBlock part(cropDib(image.dib, image.work.left, image.work.top, workWidth(image), workHeight(image)));
  if (!part.handle) return nullptr;
  GlobalBlock sized(nullptr);
  HGLOBAL source = part.handle;
  {
    DibView v(part.handle);
    if (v.width() != width || v.height() != height) {
      sized.handle = resizeDib(part.handle, width, height);
      if (!sized.handle) return nullptr;
      source = sized.handle;
    }
  }
  DibView view(source);
  if (view.bpp() == 1) {
    // Monochrome bitmaps keep rows of whole 16-bit words, top-down; the
    // columns past the image stay clear.
    const size_t wordRow = ((static_cast<size_t>(width) + 15) / 16) * 2;
    // A width of 20 gives rows of 4 bytes here, of which 3 are copied. Rows are copied singly
    // because DIB rows are padded to 4 bytes, not 2.
    std::vector<uint8_t> bits(wordRow * static_cast<size_t>(height), 0);
    const size_t used = (static_cast<size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) std::copy(view.row(y), view.row(y) + used, bits.begin() + y * wordRow);
    return CreateBitmap(width, height, 1, 1, bits.data());
  }
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &view.header(), CBM_INIT, view.bits(),
                                  reinterpret_cast<BITMAPINFO*>(&view.header()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Reads a device bitmap into a new DIB that the caller owns: 1 bit for a monochrome bitmap, 24
// bits for all others. The bitmap itself is not freed.
HGLOBAL dibFromBitmap(HBITMAP bitmap, HPALETTE palette) {
  BITMAP info = {};
  if (!bitmap || GetObjectA(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
    return nullptr;
  const int bpp = info.bmBitsPixel == 1 && info.bmPlanes == 1 ? 1 : 24;
  HGLOBAL dib = createDib(info.bmWidth, info.bmHeight, bpp, 0, 0);
  if (!dib) return nullptr;
  DibView view(dib);
  HDC screen = GetDC(nullptr);
  // For a palette bitmap, GetDIBits takes the colours from the palette selected in the DC, so it
  // must be selected before the read and put back before the DC is released.
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  if (palette) RealizePalette(screen);
  // GetDIBits fills the colour table too, so give it room for two entries.
  std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  std::copy(reinterpret_cast<uint8_t*>(&view.header()), reinterpret_cast<uint8_t*>(&view.header()) + sizeof(BITMAPINFOHEADER),
            header.begin());
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), view.bits(),
                             reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  // A partial read counts as failure, and the new block must be freed here as no one else knows
  // it.
  if (rows != info.bmHeight) {
    GlobalFree(dib);
    return nullptr;
  }
  if (bpp == 1) {
    // A monochrome bitmap's set bits are the background (white): keep
    // black first, white second, whatever the DC reported.
    const auto* table = reinterpret_cast<const RGBQUAD*>(header.data() + sizeof(BITMAPINFOHEADER));
    // Compares the brightness of the two reported colours. If the first is lighter, the bits mean
    // the opposite of black first and are all turned.
    if (table[0].rgbRed + table[0].rgbGreen + table[0].rgbBlue > table[1].rgbRed + table[1].rgbGreen + table[1].rgbBlue) {
      for (int y = 0; y < view.height(); ++y)
        for (uint32_t i = 0; i < view.stride(); ++i) view.row(y)[i] = static_cast<uint8_t>(~view.row(y)[i]);
    }
    // Clears the bits after the last column, which the turning above may have set.
    if (view.width() % 8)
      for (int y = 0; y < view.height(); ++y) view.row(y)[view.width() / 8] &= static_cast<uint8_t>(0xFF << (8 - view.width() % 8));
  }
  return dib;
}

namespace {

// Never reports less than 1 either way, so a minimised window still gives usable sizes.
void clientSize(HWND window, int& cw, int& ch) {
  RECT client = {};
  GetClientRect(window, &client);
  cw = std::max<int>(1, client.right);
  ch = std::max<int>(1, client.bottom);
}

// Sets one scroll bar, or hides it when the whole axis is visible. The maximum is inclusive, hence
// range - 1: with range 400 and page 100 the thumb stops at 300, the same limit the clamps on the
// rectangle use.
void setBar(HWND window, int bar, int range, int page, int pos) {
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, range - 1,
                     static_cast<UINT>(page), pos, 0};
  if (page >= range) {
    ShowScrollBar(window, bar, FALSE);
    return;
  }
  ShowScrollBar(window, bar, TRUE);
  SetScrollInfo(window, bar, &info, TRUE);
}

// The shown part of one axis: its length in image pixels from the zoom.
int shownLength(int full, int zoom) { return std::clamp(static_cast<int>(static_cast<int64_t>(full) * 100 / zoom), 1, full); }

}  // namespace

// Sets the working rectangle from a zoom of at least 100. At 200 an image 800 wide shows 400
// columns; if the whole width was shown before, they start at 200.
void setViewZoom(Image& image, HWND window, int percent) {
  image.view.window = window;
  image.view.zoom = std::max(100, percent);
  const int w = image.width(), h = image.height();
  const int sw = shownLength(w, image.view.zoom), sh = shownLength(h, image.view.zoom);
  // Keep the middle of what was shown in the middle.
  const int cx = (image.work.left + image.work.right) / 2, cy = (image.work.top + image.work.bottom) / 2;
  // Near an edge the centre gives way, so that the rectangle stays inside the image at full
  // length.
  const int left = std::clamp(cx - sw / 2, 0, w - sw), top = std::clamp(cy - sh / 2, 0, h - sh);
  image.work = RECT{left, top, left + sw, top + sh};
  setBar(window, SB_HORZ, w, sw, left);
  setBar(window, SB_VERT, h, sh, top);
}

// Moves the working rectangle along one axis and returns the distance in window pixels without its
// sign, or 0 if nothing moved. The vertical code names also serve the horizontal bar, whose codes
// have the same values.
int scrollView(Image& image, HWND window, int code, int position, bool vertical) {
  const int full = vertical ? image.height() : image.width();
  const int shown = vertical ? image.work.bottom - image.work.top : image.work.right - image.work.left;
  const int old = vertical ? image.work.top : image.work.left;
  int pos = old;
  switch (code) {
    case SB_LINEUP: pos -= std::max(1, shown / 10); break;
    case SB_LINEDOWN: pos += std::max(1, shown / 10); break;
    case SB_PAGEUP: pos -= shown; break;
    case SB_PAGEDOWN: pos += shown; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = position; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = full; break;
    default: return 0;
  }
  // Lets the cases above overshoot freely; SB_BOTTOM relies on this to land on full - shown.
  pos = std::clamp(pos, 0, full - shown);
  if (pos == old) return 0;
  if (vertical) {
    image.work.top = pos;
    image.work.bottom = pos + shown;
  } else {
    image.work.left = pos;
    image.work.right = pos + shown;
  }
  SetScrollPos(window, vertical ? SB_VERT : SB_HORZ, pos, TRUE);
  int cw = 1, ch = 1;
  clientSize(window, cw, ch);
  // Converts image pixels to window pixels: a move of 30 with 400 columns shown in a client 800
  // wide is 60.
  const int pixels = static_cast<int>(static_cast<int64_t>(pos - old) * (vertical ? ch : cw) / shown);
  // The whole client area shows a new part; the repaint draws it.
  InvalidateRect(window, nullptr, FALSE);
  // A tiny move can round to 0 pixels, which would look like no scroll at all, so at least 1 is
  // returned.
  return std::max(1, std::abs(pixels));
}

}  // namespace accu
