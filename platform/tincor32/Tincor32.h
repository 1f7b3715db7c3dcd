// The colour-enhancement library Tincor32.dll as its callers bind it: by
// name, with the C calling convention. It turns a grey or colour page into
// a bilevel one for the recogniser.
#pragma once
#include <cstdint>

// Receives progress from 0 to 100; the answer is ignored.
typedef int32_t(__cdecl* TcxProgress)(int32_t value);

// The one mode the library knows: grey, one global threshold, 1 bit.
constexpr int32_t kTcxModeBilevel = 0x202000;

extern "C" {

// 0 when the library is ready.
int32_t __cdecl TcxInit(void);

// Bytes of the result's bits for a page (bits per pixel 4, 8 or 24); 0 when
// the page or the mode cannot be processed. Pages of 130 to 170 dpi come out
// doubled in both directions at twice the resolution, others at their size.
int32_t __cdecl TcxSize(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t xDpi,
                        int32_t mode);

// Source and result rows are bottom-up and DWORD-aligned (a DIB's bits);
// the result is 1 bit per pixel, ink 0, and exactly TcxSize bytes long.
// Answers 0 on success.
int32_t __cdecl TcxProcess(const void* source, int32_t width, int32_t sourceBytesPerRow,
                           int32_t height, int32_t bitsPerPixel, int32_t xDpi, int32_t mode,
                           void* destination, int32_t* outWidth, int32_t* outHeight,
                           int16_t* outBitsPerPixel, int32_t* outDpi, TcxProgress progress,
                           int32_t reserved);
}
