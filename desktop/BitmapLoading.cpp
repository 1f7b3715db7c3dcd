// Interface pictures from the bitmap library and the custom background
// from its file, as device-dependent bitmaps; on screens of 256 colours
// they share one palette.
#include <cstring>
#include <vector>

#include "KivApp.h"

namespace {

// An index of n bits needs 2^n colours, so 4 bits give 16 and 8 bits give 256; 24-bit pixels carry
// their own colour and have no table.
int colourEntries(int bitCount) { return bitCount <= 8 ? 1 << bitCount : 0; }

bool supportedDepth(int bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24; }

// Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which round up to 8
// words or 32 bytes. The 64-bit arithmetic holds the largest accepted picture, over 3 GB at 32767
// by 32767. The width must already be known to be positive.
uint64_t imageBytes(const BITMAPINFOHEADER& h) {
  const uint64_t stride = ((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  return stride * static_cast<uint64_t>(height);
}

// Width and height small enough for any screen bitmap, height either way up.
bool sensibleSize(const BITMAPINFOHEADER& h) {
  return h.biWidth > 0 && h.biWidth <= 32767 && h.biHeight != 0 && h.biHeight >= -32767 && h.biHeight <= 32767;
}

// The caller owns the returned bitmap. On palette screens the loaders call realize first, so that
// the palette's colours are in the system palette before the pixels are converted.
HBITMAP screenBitmap(const BITMAPINFO* info, const void* bits) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

void realize(HPALETTE palette) {
  if (!palette) return;
  HDC screen = ::GetDC(nullptr);
  HPALETTE old = ::SelectPalette(screen, palette, FALSE);
  ::RealizePalette(screen);
  ::SelectPalette(screen, old, FALSE);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace

// Replaces the shared palette. With keepWhite the entry nearest to white, by the summed distance
// of its three channels, becomes pure white: (250, 250, 240) is 5 + 5 + 15 = 25 away and beats
// (240, 240, 240) at 45. On a tie the lower index wins.
void CKivApp::buildPaletteFromColours(const RGBQUAD* colours, int count, bool keepWhite) {
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  int whitest = 0, best = -1;
  for (int i = 0; i < count; ++i) {
    logical->palPalEntry[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    const int distance = (255 - colours[i].rgbRed) + (255 - colours[i].rgbGreen) + (255 - colours[i].rgbBlue);
    if (best < 0 || distance < best) {
      best = distance;
      whitest = i;
    }
  }
  if (keepWhite) logical->palPalEntry[whitest] = PALETTEENTRY{255, 255, 255, 0};
  palette.DeleteObject();
  palette.CreatePalette(logical);
}

// The first 256-colour picture loaded while the target palette is empty defines it, and later ones
// leave it alone, which is how the pictures come to share one. A caller that passes its own
// CPalette leaves the program's palette untouched. The caller owns the bitmap; null can mean no
// library, no such picture or an unusable header.
HBITMAP CKivApp::LoadBitmapResource(const char* name, CPalette* given) {
  if (!bitmapLibrary) return nullptr;
  HRSRC found = ::FindResourceA(bitmapLibrary, name, reinterpret_cast<LPCSTR>(RT_BITMAP));
  HGLOBAL loaded = found ? ::LoadResource(bitmapLibrary, found) : nullptr;
  const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(::LockResource(loaded)) : nullptr;
  const DWORD size = found ? ::SizeofResource(bitmapLibrary, found) : 0;
  if (!header || size < sizeof(BITMAPINFOHEADER) || header->biSize != sizeof(BITMAPINFOHEADER) ||
      !supportedDepth(header->biBitCount) || !sensibleSize(*header))
    return nullptr;
  const int entries = colourEntries(header->biBitCount);
  const uint64_t bitsAt = sizeof(BITMAPINFOHEADER) + static_cast<uint64_t>(entries) * sizeof(RGBQUAD);
  // The resource must hold the header, the full colour table and every row; for 8 bits the pixels
  // begin at 40 + 256 * 4 = 1064.
  if (bitsAt + imageBytes(*header) > size) return nullptr;
  const auto* colours = reinterpret_cast<const RGBQUAD*>(header + 1);
  if (!deepColor) {
    CPalette* target = given ? given : &palette;
    if (!target->GetSafeHandle() && entries == 256) {
      if (target == &palette) {
        buildPaletteFromColours(colours, 256, false);
      } else {
        std::vector<uint8_t> storage(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
          logical->palPalEntry[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
        target->CreatePalette(logical);
      }
    }
    realize(static_cast<HPALETTE>(target->GetSafeHandle()));
  }
  return screenBitmap(reinterpret_cast<const BITMAPINFO*>(header), reinterpret_cast<const uint8_t*>(header) + bitsAt);
}

HBITMAP CKivApp::LoadBitmapFile(const char* path) {
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // The whole file is read at most once, and only after its headers have
  // shown that the pixels they announce lie inside it.
  LARGE_INTEGER length = {};
  std::vector<uint8_t> bytes;
  // The upper limit keeps the size within the DWORD that ReadFile takes.
  bool ok = ::GetFileSizeEx(file, &length) && length.QuadPart >= 14 + 40 && length.QuadPart <= 0x7FFFFFFF;
  BITMAPFILEHEADER fileHeader = {};
  BITMAPINFOHEADER header = {};
  DWORD done = 0;
  ok = ok && ::ReadFile(file, &fileHeader, sizeof fileHeader, &done, nullptr) && done == sizeof fileHeader &&
       ::ReadFile(file, &header, sizeof header, &done, nullptr) && done == sizeof header;
  const uint64_t fileSize = static_cast<uint64_t>(length.QuadPart);
  // Longer headers of up to 124 bytes are accepted, since only their first 40 bytes are used.
  ok = ok && fileHeader.bfType == 0x4D42 && header.biSize >= sizeof header && header.biSize <= 124 &&
       header.biCompression == BI_RGB && header.biPlanes == 1 && supportedDepth(header.biBitCount) &&
       sensibleSize(header);
  const int entries = ok ? colourEntries(header.biBitCount) : 0;
  const uint64_t tableAt = 14ull + header.biSize;
  const uint64_t tableEnd = tableAt + static_cast<uint64_t>(entries) * sizeof(RGBQUAD);
  // The order matters: bfOffBits is known to be below the file size before it is subtracted, so
  // the unsigned difference can't wrap.
  ok = ok && tableEnd <= fileHeader.bfOffBits && fileHeader.bfOffBits < fileSize &&
       imageBytes(header) <= fileSize - fileHeader.bfOffBits;
  if (ok) {
    bytes.resize(static_cast<size_t>(fileSize));
    LARGE_INTEGER start = {};
    ok = ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
         ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  }
  ::CloseHandle(file);
  if (!ok) return nullptr;
  // A plain information header with the file's colours after it.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD));
  // With a 124-byte header the colours start at 14 + 124 = 138 in the file, but in the copy they
  // follow right after 40 bytes, so biSize has to be cut to match.
  header.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data(), &header, sizeof header);
  std::memcpy(info.data() + sizeof header, bytes.data() + tableAt, entries * sizeof(RGBQUAD));
  const auto* colours = reinterpret_cast<const RGBQUAD*>(info.data() + sizeof header);
  // Unlike a resource picture, a 256-colour file replaces a palette that already exists.
  if (!deepColor && entries >= 256) buildPaletteFromColours(colours, entries, true);
  if (!deepColor) realize(static_cast<HPALETTE>(palette.GetSafeHandle()));
  return screenBitmap(reinterpret_cast<const BITMAPINFO*>(info.data()), bytes.data() + fileHeader.bfOffBits);
}
