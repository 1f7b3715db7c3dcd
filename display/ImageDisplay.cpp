/*
 * Turns packed image lines into a DIB and paints it once. prepare copies and flips the lines into
 * bits_, then setImage builds the matching header, colour table and palette. draw picks one of
 * three paths: magnified, dithered or fitted. bits_ doubles as the ready mark: it is filled by a
 * successful prepare and emptied by draw, so each paint needs its own prepare.
 */
#include "ImageDisplay.h"

#include <algorithm>
#include <new>

#include "ColourTables.h"
#include "ErrorDiffusion.h"

namespace {

ImageDisplay* display = nullptr;

// An information context is enough to query the screen. If none can be had, the screen counts as
// one without a palette.
bool screenHasPalette() {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return false;
  bool palette = GetDeviceCaps(ic, BITSPIXEL) == 8;
  DeleteDC(ic);
  return palette;
}

// DIB rows are padded to four bytes: 3 pixels of 24 bits fill 9 bytes and take 12.
size_t strideOf(int bits, int width) { return ((static_cast<size_t>(bits) * width + 31) / 32) * 4; }

struct BitmapInfo256 {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kColourTableSize];
};

// Same layout as LOGPALETTE, whose own array has room for just one entry.
struct LogPalette256 {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[kColourTableSize];
};

void fillHeader(BITMAPINFOHEADER& h, int width, int height, int bitCount, int coloursUsed,
                size_t stride) {
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  // A positive height marks the rows as bottom-up, as prepare stores them.
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(stride * height);
  h.biXPelsPerMeter = 0;
  h.biYPelsPerMeter = 0;
  h.biClrUsed = coloursUsed;
  h.biClrImportant = 0;
}

}  // namespace

ImageDisplay::ImageDisplay() : paletteDisplay_(screenHasPalette()) {}

int32_t ImageDisplay::prepare(uint16_t bitsPerPixel, int32_t width, int32_t height,
                              const uint8_t* lines) {
  bits_.reset();  // an image that was never drawn
  // The upper bound keeps both sizes within the 16-bit fields they are stored in.
  if (!lines || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
  switch (bitsPerPixel) {
    case 1: colourCount_ = 2; break;
    case 8: colourCount_ = 256; break;
    case 24: colourCount_ = 0; break;
    default: return 0;
  }
  bitCount_ = bitsPerPixel;
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  rowBytes_ = strideOf(bitsPerPixel, width);

  bits_ = GlobalBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, rowBytes_ * height);
  if (!bits_) return 0;
  {
    auto lock = bits_.lock();
    if (!lock.data()) {
      bits_.reset();
      return 0;
    }
    // Packed 1-bit lines take whole bytes, like every packed line of the package.
    const size_t lineBytes = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
    for (int k = 0; k < height; ++k) {
      const uint8_t* src = lines + k * lineBytes;
      // The first input line goes to the last buffer row: with height 3, k = 0 lands in row 2.
      BYTE* dst = lock.data() + (height - 1 - k) * rowBytes_;
      std::copy_n(src, lineBytes, dst);
      // Input pixels are red first, DIB pixels blue first: 10, 20, 30 becomes 30, 20, 10.
      if (bitsPerPixel == 24)
        for (size_t i = 0; i + 2 < lineBytes; i += 3) std::swap(dst[i], dst[i + 2]);
      // Inverted onto the white-first two-colour table: a set input bit is white.
      if (bitsPerPixel == 1)
        for (size_t i = 0; i < lineBytes; ++i) dst[i] = static_cast<BYTE>(~dst[i]);
    }
  }
  // Without a header the bits cannot be drawn, so they are dropped and draw finds nothing ready.
  if (!setImage()) {
    bits_.reset();
    return 0;
  }
  return 1;
}

// Builds info_ and palette_ from the fields prepare has just set. Only a missing info_ block
// counts as failure; the wait cursor is put back on either exit.
bool ImageDisplay::setImage() {
  HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  info_.reset();
  dither_ = false;
  // Always room for 256 entries: the palette below is made from a full table.
  info_ = GlobalBlock(GPTR, sizeof(BitmapInfo256));
  auto lock = info_.lock();
  if (!lock.data()) {
    info_.reset();
    SetCursor(previousCursor);
    showError(kOutOfMemory);
    return false;
  }
  auto* info = reinterpret_cast<BitmapInfo256*>(lock.data());
  int paletteEntries = kColourTableSize;
  switch (colourCount_) {
    case 0:
      if (paletteDisplay_) {
        // The header still describes 24-bit data, because bits_ stays undithered and a magnified
        // draw hands it straight to GDI. Conversion waits until drawDithered knows the destination
        // size.
        dither_ = true;
        fillHeader(info->header, width_, height_, 24, kColourTableSize, rowBytes_);
        fillColourCube(info->colours);
      } else {
        fillHeader(info->header, width_, height_, 24, 16, rowBytes_);
      }
      break;
    case 2:
      fillHeader(info->header, width_, height_, 1, 2, rowBytes_);
      fillTwoColour(info->colours);
      paletteEntries = 2;
      break;
    default:
      fillHeader(info->header, width_, height_, 8, kColourTableSize, rowBytes_);
      fillGreyRamp(info->colours);
      break;
  }

  LogPalette256 logical{};
  logical.palVersion = 0x300;
  logical.palNumEntries = static_cast<WORD>(paletteEntries);
  for (int i = 0; i < paletteEntries; ++i) {
    logical.palPalEntry[i].peRed = info->colours[i].rgbRed;
    logical.palPalEntry[i].peGreen = info->colours[i].rgbGreen;
    logical.palPalEntry[i].peBlue = info->colours[i].rgbBlue;
    logical.palPalEntry[i].peFlags = 0;
  }
  // The assignment releases the palette of the previous image.
  palette_ = PaletteHandle(systemCalls().createPalette(reinterpret_cast<LOGPALETTE*>(&logical)));
  SetCursor(previousCursor);
  if (!palette_.get()) showError(kCannotCreatePalette);  // the image is drawn all the same
  return true;
}

void ImageDisplay::draw(HDC dc, POINT origin, POINT scroll, const RECT* destination, int32_t zoom) {
  POINT previousOrigin{};
  // Shifts the window origin so that logical (0, 0) falls on origin; the old origin is restored
  // after drawing.
  OffsetWindowOrgEx(dc, -origin.x, -origin.y, &previousOrigin);
  magnify_ = zoom != 1;
  // Zooms 2, 4 and 8 become shifts 1, 2 and 3, so that dividing by the zoom is a right shift.
  shift_ = zoom == 2 ? 1 : zoom == 4 ? 2 : zoom == 8 ? 3 : 0;

  if (dc && destination && bits_ && info_) {
    // Both locks end with this block, before bits_ is released below.
    auto bitsLock = bits_.lock();
    auto infoLock = info_.lock();
    const auto* info = reinterpret_cast<const BITMAPINFO*>(infoLock.data());
    if (bitsLock.data() && info) {
      HPALETTE previousPalette = palette_.get() ? SelectPalette(dc, palette_.get(), TRUE) : nullptr;
      RealizePalette(dc);
      // When shrinking, this mode drops surplus rows and columns instead of combining their bits.
      SetStretchBltMode(dc, COLORONCOLOR);
      if (magnify_)
        drawMagnified(dc, bitsLock.data(), info, *destination, scroll);
      else if (dither_)
        drawDithered(dc, bitsLock.data(), *destination);
      else
        drawFitted(dc, bitsLock.data(), info, *destination);
      // The palette must not stay selected in the DC, since a later setImage deletes it.
      if (previousPalette) SelectPalette(dc, previousPalette, TRUE);
    }
  }

  SetWindowOrgEx(dc, previousOrigin.x, previousOrigin.y, nullptr);
  // Runs even when nothing was drawn, so the next paint must start with prepare.
  bits_.reset();
}

void ImageDisplay::drawMagnified(HDC dc, const BYTE* bits, const BITMAPINFO* info,
                                 const RECT& destination, POINT scroll) const {
  // Destination and scroll are in magnified pixels, and a shift turns them into source pixels. At
  // zoom 2 with height_ 100, bottom 80 and scroll.y 20, 40 rows are shown from sourceY = 100 - 10
  // - 40 = 50.
  int sourceWidth = destination.right >> shift_;
  int sourceHeight = destination.bottom >> shift_;
  int sourceX = scroll.x >> shift_;
  // Rows are bottom-up: the scroll position counts from the top.
  int sourceY = height_ - (scroll.y >> shift_) - sourceHeight;
  StretchDIBits(dc, 0, 0, destination.right, destination.bottom, sourceX, sourceY, sourceWidth,
                sourceHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
}

void ImageDisplay::drawFitted(HDC dc, const BYTE* bits, const BITMAPINFO* info,
                              const RECT& destination) const {
  // Here right and bottom lie outside the drawn area; drawDithered counts them in.
  StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                destination.bottom - destination.top, 0, 0, width_, height_, bits, info,
                DIB_RGB_COLORS, SRCCOPY);
}

void ImageDisplay::drawDithered(HDC dc, const BYTE* bits, const RECT& destination) const {
  // Dithered at the destination size, so the cost follows the window.
  const int64_t w = static_cast<int64_t>(destination.right) - destination.left + 1;
  // Top 1 and bottom 4 give 4 rows. The 64-bit arithmetic keeps extreme coordinates from
  // overflowing before the range check.
  const int64_t h = static_cast<int64_t>(destination.bottom) - destination.top + 1;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return;
  const size_t outStride = strideOf(8, static_cast<int>(w));
  GlobalBlock out(GMEM_FIXED, outStride * h);
  // One block serves both line buffers: the current line in the first half, the line below in the
  // second.
  GlobalBlock lines(GMEM_FIXED, static_cast<size_t>(w) * 3 * 2);
  // Declared after their blocks, the locks are destroyed first, so memory is unlocked before it is
  // freed.
  auto outLock = out.lock();
  auto linesLock = lines.lock();
  if (!outLock.data() || !linesLock.data()) return;

  RgbImage source{bits, width_, height_, rowBytes_};
  ditherToColourCube(source, static_cast<int>(w), static_cast<int>(h), outLock.data(), outStride,
                     linesLock.data(), linesLock.data() + w * 3);

  BitmapInfo256 cube{};
  fillHeader(cube.header, static_cast<int>(w), static_cast<int>(h), 8, kColourTableSize,
             outStride);
  fillColourCube(cube.colours);
  // Source and destination sizes are equal, so GDI does not rescale and disturb the dither
  // pattern.
  StretchDIBits(dc, destination.left, destination.top, static_cast<int>(w), static_cast<int>(h), 0,
                0, static_cast<int>(w), static_cast<int>(h), outLock.data(),
                reinterpret_cast<const BITMAPINFO*>(&cube), DIB_RGB_COLORS, SRCCOPY);
}

ImageDisplay* theImageDisplay() { return display; }

bool createImageDisplay() {
  // A repeated call keeps the existing object and its prepared image.
  if (!display) display = new (std::nothrow) ImageDisplay();
  return display != nullptr;
}

void destroyImageDisplay() {
  delete display;
  // Cleared so that theImageDisplay reports no object and createImageDisplay can make a new one.
  display = nullptr;
}
