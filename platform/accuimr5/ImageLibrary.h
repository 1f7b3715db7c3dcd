// The image-format library's ordinal entries as its callers declare them.
// Image handles are positive integers; values below 0 are error codes.
// Every entry uses the standard calling convention; arguments that carry
// addresses or system handles are pointer-sized.
#pragma once
#include <windows.h>

#include <cstdint>

#ifdef ACCUIMR5_BUILD
#define ACCUIMR5_API extern "C"
#else
#define ACCUIMR5_API extern "C" __declspec(dllimport)
#endif

// Called from inside loads, saves, rotations, flips and inversions with the
// caller's counter and a total; 0 lets the operation go on.
typedef int(WINAPI* ImageProgressProc)(int32_t* counter, int32_t total);

enum ImageFormatCode : int32_t {
  IMAGE_FORMAT_TIFF = 0,
  IMAGE_FORMAT_BMP = 1,
  IMAGE_FORMAT_PCX = 2,
  IMAGE_FORMAT_JPEG = 13,
  IMAGE_FORMAT_OTHER = 25,
};

ACCUIMR5_API int32_t WINAPI IMG_draw_image(int32_t image, HDC dc, int32_t left, int32_t top, int32_t width, int32_t height);  // 2
ACCUIMR5_API int32_t WINAPI IMG_print_image(int32_t image, HDC dc, int32_t left, int32_t top, int32_t width, int32_t height);  // 3
ACCUIMR5_API int32_t WINAPI IMG_delete_image(int32_t image);                                           // 4
ACCUIMR5_API int32_t WINAPI IMG_load_file(const char* path);                                           // 5
ACCUIMR5_API HGLOBAL WINAPI IMG_get_dib(int32_t image, int32_t* width, int32_t* height, int32_t* bitsPerPixel);  // 6
ACCUIMR5_API int32_t WINAPI IMG_get_rect(int32_t image, int32_t* left, int32_t* top, int32_t* width, int32_t* height);  // 8
ACCUIMR5_API int32_t WINAPI IMG_set_rect(int32_t image, int32_t left, int32_t top, int32_t width, int32_t height);  // 9
ACCUIMR5_API int32_t WINAPI IMG_realize_palette(int32_t image, HDC dc);                               // 10
// A failed save leaves the system's error of the call that failed as the
// last error, or 0 when the library failed on its own.
ACCUIMR5_API int32_t WINAPI IMG_save_file(int32_t image, const char* path, int32_t format);            // 11
ACCUIMR5_API int32_t WINAPI IMG_load_open_file(HANDLE file, int32_t reserved, int32_t page);           // 12
ACCUIMR5_API int32_t WINAPI IMG_import_dib(const void* dib);                                           // 13
ACCUIMR5_API int32_t WINAPI IMG_file_format(const char* path);                                         // 16
ACCUIMR5_API INT_PTR WINAPI IMG_get_ddb(int32_t image, int32_t width, int32_t height);                 // 19
ACCUIMR5_API int32_t WINAPI IMG_rotate(int32_t image, int32_t angle);                                  // 21
ACCUIMR5_API int32_t WINAPI IMG_flip_horizontal(int32_t image);                                        // 22
ACCUIMR5_API int32_t WINAPI IMG_flip_vertical(int32_t image);                                          // 23
ACCUIMR5_API int32_t WINAPI IMG_invert(int32_t image);                                                 // 24
ACCUIMR5_API int32_t WINAPI IMG_resize(int32_t image, int32_t width, int32_t height);                  // 25
ACCUIMR5_API int32_t WINAPI IMG_adjust(int32_t image, int32_t contrast, int32_t brightness);           // 27
ACCUIMR5_API int32_t WINAPI IMG_import_ddb(HBITMAP bitmap, HPALETTE palette);                          // 42
ACCUIMR5_API int32_t WINAPI IMG_to_8bit(int32_t image);                                                // 46
ACCUIMR5_API int32_t WINAPI IMG_to_24bit(int32_t image);                                               // 47
ACCUIMR5_API int32_t WINAPI IMG_view_zoom(int32_t image, HWND window, int32_t percent);               // 48
ACCUIMR5_API int32_t WINAPI IMG_view_scroll(int32_t image, HWND window, int32_t scrollWord, HWND bar, int32_t message);  // 49
ACCUIMR5_API int32_t WINAPI IMG_view_repaint(int32_t image, HDC dc, HWND window, int32_t scrolled, PAINTSTRUCT* paint);  // 50
ACCUIMR5_API int32_t WINAPI IMG_set_progress(int32_t* counter, ImageProgressProc proc, int32_t on);    // 51
ACCUIMR5_API int32_t WINAPI IMG_image_count(const char* path);                                         // 52
ACCUIMR5_API int32_t WINAPI IMG_adopt_dib(void* dib);                                                  // 62
ACCUIMR5_API int32_t WINAPI IMGLOW_get_fileinfo(const char* path, BITMAPINFOHEADER* header);          // 78
ACCUIMR5_API int32_t WINAPI IMG_reduce_next(int32_t width, int32_t height);                            // 79
ACCUIMR5_API INT_PTR WINAPI IMG_get_palette(int32_t image);                                             // 86

// Settings the library reads from "accuimr5.ini" beside itself:
// [Memory] Limit (bytes a loaded image may take; 64 MiB when absent) and
// [Faults] NextSave (an error code the next save returns, then removed).
