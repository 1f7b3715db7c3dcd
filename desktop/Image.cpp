/*
 * Keeps one page's image file, its image in memory and its thumbnail in step. The image is loaded
 * when an operation first needs it, and the page owns the library handle until it is replaced or
 * the page goes. Edits change the image in memory, set modified and drop the thumbnail, which Draw
 * then builds anew. Storing the page to the archive is what writes a modified image back to its
 * file; reading it decides whether the file is the program's own or a linked one.
 */
#include "Image.h"

#include <algorithm>
#include <cstring>

#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"

// VERSIONABLE_SCHEMA lets a page stored under another schema number reach Serialize instead of
// being refused by the archive.
IMPLEMENT_SERIAL(CImage, CObject, VERSIONABLE_SCHEMA | 8)

CImage::CImage() : CImage("", "", 0, 0, 0, kNoImage) {}

// Loads nothing. A handle of 0 or more passes to the page, which deletes it in freeHandle.
CImage::CImage(const char* title, const char* path, int linked, int readOnly, int large, int handle)
    : title(title),
      path(path),
      linked(linked),
      readOnly(readOnly),
      large(large),
      lastError(0),
      state(0),
      handle(handle),
      modified(0),
      iconCache(nullptr),
      iconCacheSize(0),
      iconCacheWidth(0),
      iconCacheHeight(0),
      linkedAtLoad(0) {}

CImage::~CImage() {
  freeHandle();
  DropIconCache();
}

void CImage::freeHandle() {
  // Negative values such as kNoImage are no images. Resetting the handle afterwards keeps a second
  // call from deleting the same image twice.
  if (handle >= 0) IMG_delete_image(handle);
  handle = kNoImage;
}

// The sizes are cleared together with the block, so they do not describe a thumbnail that is gone.
// Has to follow every change of the picture, or Draw would go on showing the old one.
void CImage::DropIconCache() {
  if (iconCache) ::GlobalFree(iconCache);
  iconCache = nullptr;
  iconCacheSize = iconCacheWidth = iconCacheHeight = 0;
}

BOOL CImage::IsOwnablePath(const char* path) {
  const CString name(path);
  const int dot = name.ReverseFind('.');
  // The dot has to come after the last backslash, so a folder's dot does not count:
  // "C:\a.xxx\page" is refused. Without dot and backslash both searches give -1, and the
  // comparison fails before Mid is reached.
  return dot > name.ReverseFind('\\') && name.Mid(dot).CompareNoCase(".xxx") == 0 &&
         CKivApp::IsInFolder(path, KivApp()->desktopFolder);
}

BOOL CImage::FileExists() const { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

BOOL CImage::Load() {
  CWaitCursor wait;
  // The old image goes first, so after a failed load the page has none and the next EnsureLoaded
  // tries again.
  freeHandle();
  int result;
  if (linked) {
    int reduced = 0;
    result = LoadImageFile(path, &reduced, 0, FALSE);
  } else {
    result = IMG_load_file(path);
  }
  if (result < 0) {
    // The library's negative code is kept in both fields; a later successful load sets them back
    // to 0.
    lastError = state = result;
    return FALSE;
  }
  handle = result;
  lastError = state = 0;
  return TRUE;
}

int CImage::EnsureLoaded() {
  if (handle < 0) Load();
  return handle;
}

// Takes over newHandle. The file is untouched until the page is next stored, when modified leads
// to writeBack.
void CImage::ReplaceImage(int newHandle) {
  freeHandle();
  handle = newHandle;
  modified = 1;
  DropIconCache();
}

BOOL CImage::GetInfo(int* width, int* height, int* bitsPerPixel, int* xDpi, int* yDpi) {
  BITMAPINFOHEADER header = {};
  bool ok = false;
  // An unlinked page in memory may have been turned or edited since it was read, so its own header
  // counts, not the file's. A linked page is described from its file even when loaded.
  if (!linked && handle >= 0) {
    HGLOBAL dib = IMG_get_dib(handle, nullptr, nullptr, nullptr);
    if (const auto* locked = dib ? static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib)) : nullptr) {
      header = *locked;
      ::GlobalUnlock(dib);
      ok = true;
    }
  } else {
    ok = IMGLOW_get_fileinfo(path, &header) >= 0;
  }
  // A caller that ignores the result, as CheckLimits and Render do, then finds zeros instead of
  // stray values.
  if (!ok) header = BITMAPINFOHEADER{};
  *width = header.biWidth;
  *height = header.biHeight;
  *bitsPerPixel = header.biBitCount;
  *xDpi = header.biXPelsPerMeter;
  *yDpi = header.biYPelsPerMeter;
  return ok;
}

// Gives 0 when the page is within the limits, 1 or 2 for a resolution too low or too high, 3 or 4
// for too few or too many bits; -1 switches a limit off. With minBits and maxBits both 1, a 24-bit
// page gives 4, and an unreadable one, with 0 bits, gives 3.
int CImage::CheckLimits(int minDpi, int maxDpi, int minBits, int maxBits) {
  int w, h, bits, xDpi, yDpi;
  GetInfo(&w, &h, &bits, &xDpi, &yDpi);
  // A resolution of 0 means that none is known, so it breaks no limit.
  if (xDpi > 0) {
    if (maxDpi != -1 && xDpi > maxDpi) return 2;
    if (minDpi != -1 && xDpi < minDpi) return 1;
  }
  if (maxBits != -1 && bits > maxBits) return 4;
  if (minBits != -1 && bits < minBits) return 3;
  return 0;
}

void CImage::Draw(HDC dc, const RECT& cell) {
  const int cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
  int width, height, bits, xDpi, yDpi;
  if (!GetInfo(&width, &height, &bits, &xDpi, &yDpi) || width <= 0 || height <= 0 || cellWidth <= 0) {
    ::FillRect(dc, &cell, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return;
  }
  int w = cellWidth;
  // Fits the width first, then the height if that is too much: a 1700 x 2200 page in a 100 x 120
  // cell gives 100 x 129, so h becomes 120 and w 92. The 64-bit product keeps large pages from
  // overflowing.
  int h = static_cast<int>(static_cast<int64_t>(w) * height / width);
  if (h > cellHeight) {
    h = cellHeight;
    w = static_cast<int>(static_cast<int64_t>(h) * width / height);
  }
  // A very long or narrow page can round down to 0, and a bitmap needs at least one pixel each
  // way.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
  if (!bitmap) return;
  BITMAP info = {};
  ::GetObjectA(bitmap, sizeof info, &info);
  const int size = info.bmWidthBytes * info.bmHeight * info.bmPlanes;
  // The byte size depends on the screen's colour depth, so a thumbnail archived under another
  // depth is dropped here as well as one made for another cell size.
  if (size != iconCacheSize || w != iconCacheWidth || h != iconCacheHeight) {
    DropIconCache();
    iconCacheSize = size;
    iconCacheWidth = w;
    iconCacheHeight = h;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  bool ready = true;
  // The page is loaded for a missing thumbnail alone; with a cached one the stored bits are put
  // straight into the bitmap.
  if (!iconCache) {
    iconCache = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    if (!iconCache) {
      ready = false;
    } else {
      if (EnsureLoaded() >= 0) {
        RECT all = {0, 0, w, h};
        ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        IMG_draw_image(handle, memory, 0, 0, w, h);
      } else {
        // A page that does not load is cached as a white thumbnail, so later draws do not try the
        // file again until the cache is dropped.
        RECT all = {0, 0, w, h};
        ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      }
      ::GdiFlush();
      ::GetBitmapBits(bitmap, size, ::GlobalLock(iconCache));
      ::GlobalUnlock(iconCache);
    }
  } else {
    ::SetBitmapBits(bitmap, static_cast<DWORD>(size), ::GlobalLock(iconCache));
    ::GlobalUnlock(iconCache);
  }
  if (ready) {
    ::FillRect(dc, &cell, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::BitBlt(dc, cell.left + (cellWidth - w) / 2, cell.top, w, h, memory, 0, 0, SRCCOPY);
  }
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
}

BOOL CImage::Render(HDC dc, int percent, int brightness, int contrast) {
  if (EnsureLoaded() < 0) return FALSE;
  int width, height, bits, xDpi, yDpi;
  GetInfo(&width, &height, &bits, &xDpi, &yDpi);
  int source = handle;
  int adjusted = -1;
  // Brightness and contrast are applied to a copy, so that the page's own image stays as it is.
  if (brightness != 0 || contrast != 0) {
    HGLOBAL dib = IMG_get_dib(handle, nullptr, nullptr, nullptr);
    void* bitsPointer = dib ? ::GlobalLock(dib) : nullptr;
    // -5 stands in for a library error when there is no bitmap to copy; the check below then
    // treats both alike.
    adjusted = bitsPointer ? IMG_import_dib(bitsPointer) : -5;
    if (dib) ::GlobalUnlock(dib);
    if (adjusted >= 0) {
      const int result = IMG_adjust(adjusted, contrast, brightness);
      if (result < 0) {
        IMG_delete_image(adjusted);
        // The copy is already deleted, so the variable now carries the error code and is not
        // deleted again.
        adjusted = result;
      }
    }
    if (adjusted < 0) {
      lastError = adjusted;
      return FALSE;
    }
    source = adjusted;
  }
  int xSize = width, ySize = height;
  if (xDpi > 0) {
    // Gives the page its natural size on the device: 1700 pixels at 200 dpi on a 600 dpi printer
    // are 600 * 1700 / 200 = 5100, and 50 percent of that is 2550. Without a resolution, one image
    // pixel takes one device pixel.
    xSize = ::GetDeviceCaps(dc, LOGPIXELSX) * width / xDpi;
    ySize = ::GetDeviceCaps(dc, LOGPIXELSY) * height / (yDpi > 0 ? yDpi : xDpi);
  }
  xSize = xSize * percent / 100;
  ySize = ySize * percent / 100;
  lastError = IMG_print_image(source, dc, 0, 0, xSize, ySize);
  if (adjusted >= 0) IMG_delete_image(adjusted);
  return lastError >= 0;
}

// Writes the page to another file without touching path or modified. Conversion 0 saves the image
// itself; any other value works on a copy, and one that the switch does not know saves that copy
// unchanged.
BOOL CImage::SaveAs(const char* target, int format, int conversion) {
  if (EnsureLoaded() < 0) return FALSE;
  if (conversion == 0) {
    int counter = 0;
    IMG_set_progress(&counter, ImageProgressCallback, 1);
    lastError = IMG_save_file(handle, target, format);
    // The library holds the address of the local counter, so the callback has to be taken out
    // before the function returns.
    IMG_set_progress(nullptr, nullptr, 0);
    return lastError >= 0;
  }
  HGLOBAL dib = IMG_get_dib(handle, nullptr, nullptr, nullptr);
  void* locked = dib ? ::GlobalLock(dib) : nullptr;
  int copy = locked ? IMG_import_dib(locked) : -5;
  if (dib) ::GlobalUnlock(dib);
  if (copy < 0) {
    lastError = copy;
    return FALSE;
  }
  int result = 0;
  int w = 0, h = 0, bits = 0;
  IMG_get_dib(copy, &w, &h, &bits);
  switch (conversion) {
    case 8:
      result = IMG_to_8bit(copy);
      break;
    case 24:
      result = IMG_to_24bit(copy);
      break;
    case 666: {
      RECT work = {};
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      const int areaW = work.right - work.left, areaH = work.bottom - work.top;
      // The larger factor makes the image cover the whole work area, and the overhang is cut off
      // evenly. A 960 x 960 page on 1920 x 1040 gets factor 2 and becomes 1921 x 1921, cut from
      // (0, 440). The added 1 makes up for the fraction lost in the cast.
      const double scale = std::max(static_cast<double>(areaW) / w, static_cast<double>(areaH) / h);
      const int newW = static_cast<int>(scale * w + 1), newH = static_cast<int>(scale * h + 1);
      result = IMG_resize(copy, newW, newH);
      if (result >= 0)
        result = IMG_set_rect(copy, (newW - areaW) / 2, (newH - areaH) / 2, std::min(areaW, newW), std::min(areaH, newH));
      break;
    }
    case 777:
      result = IMG_resize(copy, 100, 100);
      if (result >= 0) result = IMG_set_rect(copy, 0, 0, 100, 100);
      break;
    default:
      break;
  }
  if (result < 0) {
    IMG_delete_image(copy);
    lastError = result;
    return FALSE;
  }
  int counter = 0;
  IMG_set_progress(&counter, ImageProgressCallback, 1);
  lastError = IMG_save_file(copy, target, format);
  IMG_set_progress(nullptr, nullptr, 0);
  IMG_delete_image(copy);
  return lastError >= 0;
}

BOOL CImage::CopyToClipboard() {
  if (EnsureLoaded() < 0) return FALSE;
  int w = 0, h = 0, bits = 0;
  IMG_get_dib(handle, &w, &h, &bits);
  INT_PTR bitmap = IMG_get_ddb(handle, w, h);
  if (bitmap <= 0) {
    lastError = static_cast<int>(bitmap);
    return FALSE;
  }
  INT_PTR palette = IMG_get_palette(handle);
  // Up to 8 bits the pixels are palette indexes, so a missing palette is an error; deeper images
  // go without one.
  if (palette <= 0 && bits <= 8) {
    ::DeleteObject(reinterpret_cast<HBITMAP>(bitmap));
    lastError = static_cast<int>(palette);
    return FALSE;
  }
  CWinApp* app = AfxGetApp();
  // With no palette to hand over, that half counts as done and the bitmap alone decides the
  // result.
  bool handed = false, paletteHanded = palette <= 0;
  if (::OpenClipboard(app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr)) {
    ::EmptyClipboard();
    handed = ::SetClipboardData(CF_BITMAP, reinterpret_cast<HANDLE>(bitmap)) != nullptr;
    if (palette > 0) paletteHanded = ::SetClipboardData(CF_PALETTE, reinterpret_cast<HANDLE>(palette)) != nullptr;
    ::CloseClipboard();
  }
  // A handle that the clipboard accepted belongs to the system and must not be deleted; one it did
  // not take is still ours to free.
  if (!handed) ::DeleteObject(reinterpret_cast<HBITMAP>(bitmap));
  if (palette > 0 && !paletteHanded) ::DeleteObject(reinterpret_cast<HPALETTE>(palette));
  return handed && paletteHanded;
}

// Changes the loaded image in place; a failure leaves modified and the thumbnail alone. Neither
// linked nor readOnly is tested here, so that is up to the caller.
BOOL CImage::runOperation(int (*operation)(int)) {
  if (EnsureLoaded() < 0) return FALSE;
  int counter = 0;
  IMG_set_progress(&counter, ImageProgressCallback, 1);
  lastError = operation(handle);
  IMG_set_progress(nullptr, nullptr, 0);
  if (lastError < 0) return FALSE;
  modified = 1;
  DropIconCache();
  return TRUE;
}

BOOL CImage::RotateRight() {
  return runOperation([](int h) { return static_cast<int>(IMG_rotate(h, 90)); });
}
BOOL CImage::RotateLeft() {
  // Three quarter turns to the right make one to the left.
  return runOperation([](int h) { return static_cast<int>(IMG_rotate(h, 270)); });
}
BOOL CImage::FlipHorizontal() {
  return runOperation([](int h) { return static_cast<int>(IMG_flip_horizontal(h)); });
}
BOOL CImage::FlipVertical() {
  return runOperation([](int h) { return static_cast<int>(IMG_flip_vertical(h)); });
}
BOOL CImage::InvertColors() {
  return runOperation([](int h) { return static_cast<int>(IMG_invert(h)); });
}

void CImage::ShowInfo() {
  BITMAPINFOHEADER header = {};
  // Unlike GetInfo, this shows the image in memory for a loaded linked page too, and the text says
  // which source was used.
  const bool loaded = handle >= 0;
  if (!loaded) {
    if (IMGLOW_get_fileinfo(path, &header) < 0) {
      ShowMessageBoxText("Error with IMGLOW_get_fileinfo");
      return;
    }
  } else {
    HGLOBAL dib = IMG_get_dib(handle, nullptr, nullptr, nullptr);
    if (const auto* locked = dib ? static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib)) : nullptr) {
      header = *locked;
      ::GlobalUnlock(dib);
    }
  }
  CString text;
  text.Format(
      "CAPTION: %s\nFILE: %s (%d.%d.%d)\nBITMAPINFOHEADER: (%s)\nbiWidth = %ld\nbiHeight = %ld\nbiPlanes = %d\n"
      "biBitCount = %d\nbiCompression = %ld\nbiSizeImage = %ld\nbiXPelsPerMeter = %ld\nbiYPelsPerMeter = %ld\n",
      static_cast<const char*>(title), static_cast<const char*>(path), linked, readOnly, large,
      loaded ? "From memory" : "From file", header.biWidth, header.biHeight, header.biPlanes, header.biBitCount,
      static_cast<long>(header.biCompression), static_cast<long>(header.biSizeImage), header.biXPelsPerMeter,
      header.biYPelsPerMeter);
  ShowMessageBoxText(text);
}

int saveImageReplacing(int image, const char* formatOf, const char* target, DWORD* osError) {
  int format = IMG_file_format(formatOf);
  if (format == 25 || format < 0) format = 1;
  // Each failure's error is taken at its call: the deletion of the
  // temporary file after it would leave one of its own.
  DWORD error = NO_ERROR;
  // This value remains when no temporary file can be made, and marks a failure outside the image
  // library.
  int saved = -4;
  char temporary[MAX_PATH];
  if (!CFile::MakeTemporaryBeside(target, "img", temporary)) {
    error = ::GetLastError();
  } else {
    // Empty, it would be taken for a file to add the image to.
    ::DeleteFileA(temporary);
    saved = IMG_save_file(image, temporary, format);
    if (saved < 0) {
      error = ::GetLastError();
    } else if (!CFile::ReplaceFlushed(temporary, target)) {
      error = ::GetLastError();
      saved = -4;
    }
    if (saved < 0) ::DeleteFileA(temporary);
  }
  if (osError) *osError = saved < 0 ? error : NO_ERROR;
  return saved;
}

IMPLEMENT_DYNAMIC(CPageWriteException, CFileException)

void CImage::writeBack() {
  // A failure keeps the old file, and the page stays modified for the next
  // save; the save's message names the file and the reason (a program that
  // holds the file, a read-only file, a full disk, the image library's own).
  DWORD error = NO_ERROR;
  // The path serves as both format and target, so the file keeps its kind where the library can
  // write it.
  const int saved = saveImageReplacing(handle, path, path, &error);
  if (saved < 0) {
    auto* e = new CPageWriteException(saved, error, path);
    throw e;
  }
  // Reached once the new file is in place; the exception above skips it.
  modified = 0;
}

// Both directions have to keep the same order: title, path, three flags, then the thumbnail's
// size, width, height and bits.
void CImage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << title << path << static_cast<DWORD>(linked) << static_cast<DWORD>(readOnly) << static_cast<DWORD>(large);
    // Pages that are linked, read-only or large keep their files untouched. A failed write throws
    // out of here and so breaks off the storing of the archive.
    if (modified && !linked && !readOnly && !large && handle >= 0) writeBack();
    if (iconCache) {
      ar << static_cast<DWORD>(iconCacheSize) << static_cast<DWORD>(iconCacheWidth) << static_cast<DWORD>(iconCacheHeight);
      ar.Write(::GlobalLock(iconCache), static_cast<UINT>(iconCacheSize));
      ::GlobalUnlock(iconCache);
    } else {
      // A size of 0 tells the reading side that no thumbnail bits follow.
      ar << static_cast<DWORD>(0) << static_cast<DWORD>(0) << static_cast<DWORD>(0);
    }
    return;
  }
  ar.GetObjectSchema();
  DWORD flags[3] = {};
  ar >> title >> path >> flags[0] >> flags[1] >> flags[2];
  linked = static_cast<int>(flags[0]);
  readOnly = static_cast<int>(flags[1]);
  large = static_cast<int>(flags[2]);
  // Only a file in the Desktop folder can be the program's own copy. A page
  // file whose folder is gone belongs to a program folder that was moved:
  // it is the Desktop folder's file of that name. Any other path is left
  // alone as somebody else's file.
  if (!linked && !IsOwnablePath(path)) {
    const CString moved = KivApp()->MovedPageFile(path);
    if (!moved.IsEmpty()) {
      path = moved;
    } else {
      linked = 1;
      linkedAtLoad = 1;
    }
  }
  // A linked page is never written back, so it takes no edit that would
  // show and then be lost.
  if (linked) readOnly = 1;
  // A missing file marks the page instead of throwing, so the rest of the archive can still be
  // read.
  if (!FileExists()) state = -2;
  DWORD size = 0, width = 0, height = 0;
  ar >> size >> width >> height;
  DropIconCache();
  if (size == 0) return;
  iconCache = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!iconCache) {
    // No memory for the cache: its bytes are skipped.
    char skip[4096];
    for (DWORD left = size; left > 0;) {
      // The bytes have to be consumed, or the next object would be read from the middle of this
      // thumbnail. A size of 10000 goes in steps of 4096, 4096 and 1808.
      const UINT step = left < sizeof skip ? static_cast<UINT>(left) : static_cast<UINT>(sizeof skip);
      if (ar.Read(skip, step) != step) AfxThrowArchiveException(CArchiveException::endOfFile);
      left -= step;
    }
    return;
  }
  const UINT read = ar.Read(::GlobalLock(iconCache), size);
  ::GlobalUnlock(iconCache);
  if (read != size) AfxThrowArchiveException(CArchiveException::endOfFile);
  // The sizes are set after a complete read. When the archive ends early they stay 0, and the
  // destructor frees the block.
  iconCacheSize = static_cast<int>(size);
  iconCacheWidth = static_cast<int>(width);
  iconCacheHeight = static_cast<int>(height);
}
