/*
 * Turns a page of the image library into a new two-colour page. EnhanceColorImage starts the
 * external library on first use, locks the page's bitmap, checks its resolution and has TcxProcess
 * write the pixels into a fresh block. It then puts a header and palette in front and hands the
 * block to the image library. The source is only read, and each exit after locking it unlocks it.
 */
#include "ColorEnhance.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "ImageLibrary.h"
#include "KivApp.h"
#include "Tincor32.h"

namespace {

// Set once TcxInit succeeded; a failed start is tried again at the next page.
bool tincorReady = false;

constexpr DWORD kResultHeaderBytes = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
static_assert(kResultHeaderBytes == 48, "header and two palette entries");

int32_t __cdecl enhanceProgress(int32_t value) {
  if (CKivApp* app = KivApp()) app->SetProgress(value);
  return 0;
}

// 1: 130-170 dpi (8 and 24 bits only), 2: 171-220, 3: above 220, 0: none.
int resolutionBand(int dpi, int bitsPerPixel) {
  if (dpi >= 130 && dpi <= 170) return bitsPerPixel == 8 || bitsPerPixel == 24 ? 1 : 0;
  if (dpi >= 171 && dpi <= 220) return 2;
  if (dpi > 220) return 3;
  return 0;
}

}  // namespace

int EnhanceColorImage(int image) {
  if (!tincorReady) {
    if (TcxInit() != 0) return -1;
    tincorReady = true;
  }
  int32_t width = 0, height = 0, bitsPerPixel = 0;
  HGLOBAL source = IMG_get_dib(image, &width, &height, &bitsPerPixel);
  auto* header = source ? static_cast<BITMAPINFOHEADER*>(::GlobalLock(source)) : nullptr;
  if (!header) return -1;
  const int bits = header->biBitCount;
  // The two per-metre fields are used as dots per inch without conversion, here and in the
  // result's header, so 200 falls in band 2.
  const int xDpi = header->biXPelsPerMeter;
  const int yDpi = header->biYPelsPerMeter;
  const uint8_t* sourceBits = reinterpret_cast<const uint8_t*>(header) + header->biSize +
                              (bits <= 8 ? (1u << bits) * sizeof(RGBQUAD) : 0);
  const int band = resolutionBand(xDpi, bits);
  // Both axes must fall in the same band, as only xDpi is passed on: 200 by 180 is accepted, 160
  // by 200 is not.
  if (band == 0 || band != resolutionBand(yDpi, bits)) {
    ::GlobalUnlock(source);
    return -1;
  }
  const int32_t size = TcxSize(width, height, bits, xDpi, kTcxModeBilevel);
  HGLOBAL result = size > 0 ? ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size) + kResultHeaderBytes) : nullptr;
  if (!result) {
    ::GlobalUnlock(source);
    return -1;
  }
  auto* block = static_cast<uint8_t*>(::GlobalLock(result));
  int32_t outWidth = 0, outHeight = 0, outDpi = 0;
  int16_t outBits = 0;
  // Rows end on 4-byte boundaries: 10 pixels of 8 bits are 80 bits, giving 12 bytes.
  const int32_t sourceRow = (width * bits + 31) / 32 * 4;
  // The pixels go 48 bytes into the block; the header in front is filled in afterwards, as the
  // result's dimensions and depth are known only then.
  if (TcxProcess(sourceBits, width, sourceRow, height, bits, xDpi, kTcxModeBilevel, block + kResultHeaderBytes,
                 &outWidth, &outHeight, &outBits, &outDpi, enhanceProgress, 0) != 0) {
    ::GlobalUnlock(source);
    ::GlobalUnlock(result);
    ::GlobalFree(result);
    return -1;
  }
  BITMAPINFOHEADER out = {};
  out.biSize = sizeof out;
  out.biWidth = outWidth;
  out.biHeight = outHeight;
  out.biPlanes = 1;
  out.biBitCount = static_cast<WORD>(outBits);
  out.biCompression = BI_RGB;
  out.biSizeImage = static_cast<DWORD>(size);
  out.biXPelsPerMeter = outDpi;
  out.biYPelsPerMeter = outDpi;
  out.biClrUsed = 2;
  std::memcpy(block, &out, sizeof out);
  const RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(block + sizeof out, palette, sizeof palette);
  const int handle = IMG_adopt_dib(block);
  ::GlobalUnlock(source);
  ::GlobalUnlock(result);
  // The library took the block over only when it answered a handle.
  if (handle <= 0) {
    ::GlobalFree(result);
    return -1;
  }
  return handle;
}
