// The ordinal entries. No exception leaves them: a failure becomes the
// library's error code.
#include <algorithm>
#include <string>
#include <vector>

#include "Codec.h"
#include "Dib.h"
#include "ImageLibrary.h"
#include "ImageOps.h"
#include "ImageStore.h"
#include "ImageView.h"

using namespace accu;

namespace {

// Progress reporting installed by the caller (ordinal 51).
int32_t* progressCounter = nullptr;
// Null while reporting is off, which callerProgress tests to hand out a silent Progress.
ImageProgressProc progressProc = nullptr;

// The size the next loads reduce to (ordinal 79).
int reduceWidth = 0;
int reduceHeight = 0;

// The lambda captures nothing and reads both globals at each report, so the function and its
// counter must stay installed until the running operation ends.
Progress callerProgress() {
  if (!progressProc) return Progress();
  return Progress([](int total) { progressProc(progressCounter, total); });
}

std::string settingsPath() {
  HMODULE self = nullptr;
  // Looks the module up by an address inside it, which finds this library and not the program that
  // loaded it. The reference count is left alone, so there is nothing to free.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&settingsPath), &self);
  char path[MAX_PATH] = "";
  GetModuleFileNameA(self, path, MAX_PATH);
  std::string folder(path);
  // Keeps the folder with its backslash. Without a backslash, find_last_of gives npos, npos + 1
  // wraps to 0 and the bare file name is left.
  return folder.substr(0, folder.find_last_of('\\') + 1) + "accuimr5.ini";
}

uint64_t memoryLimit() {
  char text[32] = "";
  GetPrivateProfileStringA("Memory", "Limit", "", text, sizeof text, settingsPath().c_str());
  const uint64_t limit = std::strtoull(text, nullptr, 10);
  // The limit is in bytes. A missing, zero or non-numeric entry gives 64 MB, 67108864.
  return limit > 0 ? limit : 64ull << 20;
}

// A save error set up for the next save, used once.
int injectedSaveError() {
  const std::string path = settingsPath();
  const int code = static_cast<int>(GetPrivateProfileIntA("Faults", "NextSave", 0, path.c_str()));
  // A null value deletes the key, so one entry makes a single save fail and the one after it runs
  // normally.
  if (code != 0) WritePrivateProfileStringA("Faults", "NextSave", nullptr, path.c_str());
  return code;
}

int readWhole(HANDLE file, std::vector<uint8_t>& bytes) {
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file, &size)) return kUnreadable;
  // An empty file counts as unreadable. The upper bound lets the size fit the DWORD of a single
  // ReadFile.
  if (size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF) return kUnreadable;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  LARGE_INTEGER start = {};
  // A handle passed in by a caller may stand anywhere in the file, so reading starts from the
  // beginning explicitly. The position is not restored afterwards.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return kUnreadable;
  DWORD done = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size())
    return kUnreadable;
  return 0;
}

int readPath(const char* path, std::vector<uint8_t>& bytes) {
  if (!path || !*path) return kNoFile;
  // Readers and writers of other programs keep the file open meanwhile.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  // Whatever keeps the file from opening, a denied access included, is reported as kNoFile;
  // kUnreadable is left for files that open but do not read.
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  const int result = readWhole(file, bytes);
  CloseHandle(file);
  return result;
}

// A failure gives the system's error of the failing call in osError.
int writePath(const char* path, const std::vector<uint8_t>& bytes, DWORD& osError) {
  // CREATE_ALWAYS empties an existing file at once, so saveFile has to read the old TIFF pages
  // before it calls this.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    osError = GetLastError();
    return osError == ERROR_DISK_FULL || osError == ERROR_HANDLE_DISK_FULL ? kDiskFull : kCannotCreate;
  }
  DWORD done = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != FALSE;
  // Taken before CloseHandle, which could overwrite the last error.
  osError = ok ? NO_ERROR : GetLastError();
  // A write that succeeds but stores fewer bytes than asked is treated as a full disk, since the
  // system reports no error for it.
  if (ok && done != bytes.size()) {
    ok = false;
    osError = ERROR_DISK_FULL;
  }
  CloseHandle(file);
  if (ok) return 0;
  // Leaves no partial file behind. The handle must be closed first, because it was opened without
  // sharing and would block the deletion.
  DeleteFileA(path);
  return osError == ERROR_DISK_FULL || osError == ERROR_HANDLE_DISK_FULL ? kDiskFull : kCannotCreate;
}

int loadFromBytes(const std::vector<uint8_t>& bytes, int page) {
  LoadRequest request;
  request.page = page;
  // The reduction set by IMG_reduce_next applies to each load until it is changed; it is not
  // cleared here.
  request.reduceWidth = reduceWidth;
  request.reduceHeight = reduceHeight;
  request.memoryLimit = memoryLimit();
  Progress progress = callerProgress();
  request.progress = &progress;
  HGLOBAL dib = nullptr;
  const int result = decodeImage(bytes, request, dib);
  if (result < 0) return result;
  // The block passes to the store, and the result is the handle callers use from then on. Errors
  // are negative, so callers tell the two apart by sign.
  return ImageStore::instance().add(dib);
}

// Runs body on the image of handle under the store's lock; kNoImage for
// an unknown handle, kNoMemory for an exception.
template <class Body>
auto withImage(int32_t handle, Body body) -> decltype(body(std::declval<Image&>())) {
  try {
    ImageStore& store = ImageStore::instance();
    // Held for the whole body, progress reports included, so other threads wait while an image is
    // worked on. The mutex is recursive, so a progress function may call back into the library on
    // the same thread.
    std::lock_guard<std::recursive_mutex> guard(store.lock());
    Image* image = store.find(handle);
    if (!image) return kNoImage;
    return body(*image);
  } catch (...) {
    return kNoMemory;
  }
}

// Replaces the image's DIB with a new one (null: out of memory).
int32_t replaceDib(Image& image, HGLOBAL dib) {
  // The new DIB is made before the old one is freed, so a failure leaves the image as it was. It
  // also means that both are in memory for a while.
  if (!dib) return kNoMemory;
  GlobalFree(image.dib);
  image.dib = dib;
  // The new DIB may have another size, and the old work rectangle could reach outside it.
  image.resetWork();
  // The cached palette was made from the old colours. Once cleared, it is built again by the next
  // IMG_realize_palette.
  if (image.palette) {
    DeleteObject(image.palette);
    image.palette = nullptr;
  }
  return 0;
}

// Lets saveFile use the stored DIB directly instead of cropping a copy when the work rectangle
// covers everything.
bool wholeImage(const Image& image) {
  return image.work.left == 0 && image.work.top == 0 && image.work.right == image.width() &&
         image.work.bottom == image.height();
}

}  // namespace

ACCUIMR5_API int32_t WINAPI IMG_draw_image(int32_t handle, HDC dc, int32_t left, int32_t top, int32_t width, int32_t height) {
  return withImage(handle, [&](Image& image) -> int32_t {
    return drawImage(image, dc, left, top, width, height, false) ? 0 : kBadArgument;
  });
}

// Differs from IMG_draw_image only in the last argument, which tells drawImage that the target is
// a printer.
ACCUIMR5_API int32_t WINAPI IMG_print_image(int32_t handle, HDC dc, int32_t left, int32_t top, int32_t width, int32_t height) {
  return withImage(handle, [&](Image& image) -> int32_t {
    return drawImage(image, dc, left, top, width, height, true) ? 0 : kBadArgument;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_delete_image(int32_t handle) {
  try {
    return ImageStore::instance().remove(handle) ? 0 : kNoImage;
  } catch (...) {
    return kNoImage;
  }
}

ACCUIMR5_API int32_t WINAPI IMG_load_file(const char* path) {
  try {
    std::vector<uint8_t> bytes;
    const int result = readPath(path, bytes);
    return result < 0 ? result : loadFromBytes(bytes, 0);
  } catch (...) {
    return kTooLarge;
  }
}

// Returns the block of the image itself, not a copy: the caller locks it to read it but must not
// free it. Deleting, rotating, resizing, adjusting or converting the image frees the block and
// makes the handle stale. An unknown image gives null and leaves the outputs untouched.
ACCUIMR5_API HGLOBAL WINAPI IMG_get_dib(int32_t handle, int32_t* width, int32_t* height, int32_t* bitsPerPixel) {
  HGLOBAL result = nullptr;
  withImage(handle, [&](Image& image) -> int32_t {
    DibView view(image.dib);
    if (width) *width = view.width();
    if (height) *height = view.height();
    if (bitsPerPixel) *bitsPerPixel = view.bpp();
    result = image.dib;
    return 0;
  });
  return result;
}

ACCUIMR5_API int32_t WINAPI IMG_get_rect(int32_t handle, int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  return withImage(handle, [&](Image& image) -> int32_t {
    if (left) *left = image.work.left;
    if (top) *top = image.work.top;
    if (width) *width = image.work.right - image.work.left;
    if (height) *height = image.work.bottom - image.work.top;
    return 0;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_set_rect(int32_t handle, int32_t left, int32_t top, int32_t width, int32_t height) {
  return withImage(handle, [&](Image& image) -> int32_t {
    const int w = image.width(), h = image.height();
    // Compares with w - width because left + width could overflow for a huge left. In an image 100
    // wide, a width of 60 allows left up to 40; a width above 100 makes the difference negative,
    // which no valid left passes.
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left > w - width || top > h - height) return kBadArgument;
    image.work = RECT{left, top, left + width, top + height};
    return 0;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_realize_palette(int32_t handle, HDC dc) {
  return withImage(handle, [&](Image& image) -> int32_t {
    // Made on first use and kept with the image, which owns it; callers must not delete it.
    if (!image.palette) image.palette = makePalette(image);
    if (!image.palette) return kNoMemory;
    SelectPalette(dc, image.palette, FALSE);
    return static_cast<int32_t>(RealizePalette(dc));
  });
}

namespace {

int32_t saveFile(int32_t handle, const char* path, int32_t format, DWORD& osError) {
  if (!path || !*path) return kBadArgument;
  // Comes after the path check, so a call without a path does not use up the prepared error. It
  // comes before the image lookup, so an unknown handle does use it up.
  const int injected = injectedSaveError();
  if (injected != 0) return injected;
  if (format == kFormatOther) format = kFormatBmp;
  return withImage(handle, [&](Image& image) -> int32_t {
    std::vector<HGLOBAL> pages;
    // Frees all pages except the one at index keep. SIZE_MAX matches no index and so frees every
    // page.
    auto freePages = [&pages](size_t keep) {
      for (size_t i = 0; i < pages.size(); ++i)
        if (i != keep) GlobalFree(pages[i]);
    };
    // A TIFF file that exists gets the image as its next page.
    std::vector<uint8_t> existing;
    // If the file is missing, unreadable or of another format, pages stays empty and the image
    // becomes the only page of a new file.
    if (format == kFormatTiff && readPath(path, existing) == 0 && detectFormat(existing) == kFormatTiff) {
      const int count = countImages(existing);
      for (int i = 0; i < count; ++i) {
        LoadRequest request;
        request.page = i;
        // Pages already in the file go back into it, so the configured memory limit is lifted for
        // them. The reduction of IMG_reduce_next is not passed on either, and they are decoded at
        // full size.
        request.memoryLimit = UINT64_MAX;
        HGLOBAL page = nullptr;
        if (decodeImage(existing, request, page) < 0) {
          freePages(SIZE_MAX);
          return kUnreadable;
        }
        pages.push_back(page);
      }
    }
    // Either the stored DIB itself or a cropped copy; the cleanup below has to tell the two apart.
    HGLOBAL own = wholeImage(image) ? image.dib
                                    : cropDib(image.dib, image.work.left, image.work.top,
                                              image.work.right - image.work.left, image.work.bottom - image.work.top);
    if (!own) {
      freePages(SIZE_MAX);
      return kNoMemory;
    }
    // Added last, so the image follows the pages the file already has. For the other formats it is
    // the only entry, and encodeImages writes just the first.
    pages.push_back(own);
    const size_t ownIndex = pages.size() - 1;
    Progress progress = callerProgress();
    std::vector<uint8_t> bytes;
    int result = encodeImages(pages, format, &progress, bytes);
    if (result == 0) result = writePath(path, bytes, osError);
    progress.finish();
    // The stored DIB still belongs to the image and must survive, while decoded pages and a
    // cropped copy are freed. With two old pages and a whole image, entries 0 and 1 go and entry 2
    // stays.
    freePages(own == image.dib ? ownIndex : SIZE_MAX);
    return result;
  });
}

}  // namespace

// A failure leaves the system's error of the call that failed as the last
// error, or none (0) when the library failed on its own (a format that does
// not suit the image, no memory, an unknown image).
ACCUIMR5_API int32_t WINAPI IMG_save_file(int32_t handle, const char* path, int32_t format) {
  DWORD osError = NO_ERROR;
  const int32_t result = saveFile(handle, path, format, osError);
  // Set last, because closing, deleting and freeing on the way out could change the last error. A
  // success leaves it alone.
  if (result < 0) SetLastError(osError);
  return result;
}

// Reads the file through a handle that stays the caller's: it is not closed here, and its position
// has moved when the call returns.
ACCUIMR5_API int32_t WINAPI IMG_load_open_file(HANDLE file, int32_t, int32_t page) {
  try {
    if (!file || file == INVALID_HANDLE_VALUE) return kNoFile;
    std::vector<uint8_t> bytes;
    const int result = readWhole(file, bytes);
    return result < 0 ? result : loadFromBytes(bytes, page);
  } catch (...) {
    return kTooLarge;
  }
}

// Works on a copy, so the caller keeps its own DIB and may free it straight away. IMG_adopt_dib
// takes the block over instead.
ACCUIMR5_API int32_t WINAPI IMG_import_dib(const void* dib) {
  try {
    HGLOBAL copy = copyDib(static_cast<const BITMAPINFOHEADER*>(dib));
    return copy ? ImageStore::instance().add(copy) : kBadArgument;
  } catch (...) {
    return kNoMemory;
  }
}

ACCUIMR5_API int32_t WINAPI IMG_file_format(const char* path) {
  try {
    std::vector<uint8_t> bytes;
    const int result = readPath(path, bytes);
    return result < 0 ? result : detectFormat(bytes);
  } catch (...) {
    return kUnreadable;
  }
}

ACCUIMR5_API INT_PTR WINAPI IMG_get_ddb(int32_t handle, int32_t width, int32_t height) {
  // The result of withImage is dropped, so this start value is what an unknown image returns.
  // Bitmap handles and negative error codes share the one return value.
  INT_PTR result = kNoImage;
  withImage(handle, [&](Image& image) -> int32_t {
    HBITMAP bitmap = makeBitmap(image, width, height);
    result = bitmap ? reinterpret_cast<INT_PTR>(bitmap) : kNoMemory;
    return 0;
  });
  return result;
}

ACCUIMR5_API int32_t WINAPI IMG_rotate(int32_t handle, int32_t angle) {
  if (angle != 90 && angle != 270) return kBadArgument;
  return withImage(handle, [&](Image& image) -> int32_t {
    Progress progress = callerProgress();
    // rotateDib builds a new block, because 90 or 270 degrees swaps width and height. The work
    // rectangle therefore goes back to its reset state.
    const int32_t result = replaceDib(image, rotateDib(image.dib, angle == 90, &progress));
    progress.finish();
    return result;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_flip_horizontal(int32_t handle) {
  return withImage(handle, [&](Image& image) -> int32_t {
    Progress progress = callerProgress();
    // Flips in place: size and colours stay the same, so the work rectangle and cached palette are
    // kept.
    flipDib(image.dib, true, &progress);
    progress.finish();
    return 0;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_flip_vertical(int32_t handle) {
  return withImage(handle, [&](Image& image) -> int32_t {
    Progress progress = callerProgress();
    flipDib(image.dib, false, &progress);
    progress.finish();
    return 0;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_invert(int32_t handle) {
  return withImage(handle, [&](Image& image) -> int32_t {
    Progress progress = callerProgress();
    invertDib(image.dib, &progress);
    progress.finish();
    // Inverting can change the colour table, so the cached palette no longer matches. The size
    // does not change and the work rectangle stays.
    if (image.palette) {
      DeleteObject(image.palette);
      image.palette = nullptr;
    }
    return 0;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_resize(int32_t handle, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return kBadArgument;
  return withImage(handle, [&](Image& image) -> int32_t { return replaceDib(image, resizeDib(image.dib, width, height)); });
}

// Contrast comes before brightness here; both are integers, so swapped arguments compile without a
// warning.
ACCUIMR5_API int32_t WINAPI IMG_adjust(int32_t handle, int32_t contrast, int32_t brightness) {
  return withImage(handle, [&](Image& image) -> int32_t {
    return replaceDib(image, adjustDib(image.dib, contrast, brightness));
  });
}

ACCUIMR5_API int32_t WINAPI IMG_import_ddb(HBITMAP bitmap, HPALETTE palette) {
  try {
    HGLOBAL dib = dibFromBitmap(bitmap, palette);
    return dib ? ImageStore::instance().add(dib) : kBadArgument;
  } catch (...) {
    return kNoMemory;
  }
}

ACCUIMR5_API int32_t WINAPI IMG_to_8bit(int32_t handle) {
  return withImage(handle, [&](Image& image) -> int32_t {
    // An image that already has this depth keeps its block, palette and work rectangle. The
    // temporary view unlocks at the end of the condition, before replaceDib could free the block.
    if (DibView(image.dib).bpp() == 8) return 0;
    return replaceDib(image, convertDib(image.dib, 8));
  });
}

ACCUIMR5_API int32_t WINAPI IMG_to_24bit(int32_t handle) {
  return withImage(handle, [&](Image& image) -> int32_t {
    if (DibView(image.dib).bpp() == 24) return 0;
    return replaceDib(image, convertDib(image.dib, 24));
  });
}

ACCUIMR5_API int32_t WINAPI IMG_view_zoom(int32_t handle, HWND window, int32_t percent) {
  if (!IsWindow(window)) return kBadArgument;
  return withImage(handle, [&](Image& image) -> int32_t {
    setViewZoom(image, window, percent);
    return 0;
  });
}

ACCUIMR5_API int32_t WINAPI IMG_view_scroll(int32_t handle, HWND window, int32_t scrollWord, HWND, int32_t message) {
  if (!IsWindow(window) || (message != WM_HSCROLL && message != WM_VSCROLL)) return 0;
  const int32_t result = withImage(handle, [&](Image& image) -> int32_t {
    // The low word is the scroll code and the high word the thumb position, read as signed: 0xFFFF
    // means -1.
    return scrollView(image, window, LOWORD(scrollWord), static_cast<short>(HIWORD(scrollWord)), message == WM_VSCROLL);
  });
  // Error codes are negative and come out as 0, the same answer as for a bad window or message.
  return std::max(0, result);
}

ACCUIMR5_API int32_t WINAPI IMG_view_repaint(int32_t handle, HDC dc, HWND window, int32_t, PAINTSTRUCT*) {
  return withImage(handle, [&](Image& image) -> int32_t {
    RECT client = {};
    GetClientRect(window, &client);
    // GetClientRect always gives 0 for left and top, so right and bottom serve as width and
    // height. The whole client area is drawn, not just the part that needs paint.
    return drawImage(image, dc, 0, 0, client.right, client.bottom, false) ? 0 : kBadArgument;
  });
}

// Only the counter's address is kept, so the variable must live until reporting is switched off.
// Passing 0 for on clears both pointers whatever else is given.
ACCUIMR5_API int32_t WINAPI IMG_set_progress(int32_t* counter, ImageProgressProc proc, int32_t on) {
  progressCounter = on ? counter : nullptr;
  progressProc = on ? proc : nullptr;
  return 0;
}

ACCUIMR5_API int32_t WINAPI IMG_image_count(const char* path) {
  try {
    std::vector<uint8_t> bytes;
    const int result = readPath(path, bytes);
    return result < 0 ? result : countImages(bytes);
  } catch (...) {
    return kUnreadable;
  }
}

// On success the block belongs to the library and the caller must no longer free it; on
// kBadArgument it is still the caller's.
ACCUIMR5_API int32_t WINAPI IMG_adopt_dib(void* dib) {
  try {
    // Recovers the handle from the locked address, so dib must be the start of a global memory
    // block.
    HGLOBAL block = dib ? GlobalHandle(dib) : nullptr;
    if (!block || !supportedHeader(*static_cast<const BITMAPINFOHEADER*>(dib))) return kBadArgument;
    return ImageStore::instance().add(block);
  } catch (...) {
    return kNoMemory;
  }
}

ACCUIMR5_API int32_t WINAPI IMGLOW_get_fileinfo(const char* path, BITMAPINFOHEADER* header) {
  if (!header) return kBadArgument;
  try {
    std::vector<uint8_t> bytes;
    const int result = readPath(path, bytes);
    return result < 0 ? result : readImageInfo(bytes, *header);
  } catch (...) {
    return kUnreadable;
  }
}

ACCUIMR5_API int32_t WINAPI IMG_reduce_next(int32_t width, int32_t height) {
  // One size of zero or less switches the reduction off entirely, since the loader reads 0, 0 as
  // full size.
  const bool off = width <= 0 || height <= 0;
  reduceWidth = off ? 0 : width;
  reduceHeight = off ? 0 : height;
  return 0;
}

ACCUIMR5_API INT_PTR WINAPI IMG_get_palette(int32_t handle) {
  INT_PTR result = kNoImage;
  withImage(handle, [&](Image& image) -> int32_t {
    // Made anew at each call and not stored in the image, so the caller has to delete it, unlike
    // the palette used by IMG_realize_palette.
    HPALETTE palette = makePalette(image);
    result = palette ? reinterpret_cast<INT_PTR>(palette) : kNoMemory;
    return 0;
  });
  return result;
}
