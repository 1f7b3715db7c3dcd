// The image-file writer RWIMG32: writes a scanned page as a TIFF or BMP file.
// The engine's file transfer loads it by ordinal and calls, standard call:
//   @1 open   with the file's header record and format code,
//   @2 write  once per strip, top line first, until all lines are out,
//   @3 close  which completes the file,
//   @4        right after opening a grey BMP (selects its grey palette).
#pragma once
#include <cstdint>
#include <windows.h>

#include "RecordLayout.h"

enum : uint16_t {
  IMAGE_FILE_ORDINAL_OPEN = 1,
  IMAGE_FILE_ORDINAL_WRITE = 2,
  IMAGE_FILE_ORDINAL_CLOSE = 3,
  IMAGE_FILE_ORDINAL_GREY_PALETTE = 4,
};

// Format codes: the container and the bits per pixel of the file.
enum : uint16_t {
  IMAGE_FILE_TIFF_COLOUR = 10,  // 24 bits, R G B
  IMAGE_FILE_TIFF_GREY = 12,    // 8 bits
  IMAGE_FILE_TIFF_BILEVEL = 13, // 1 bit
  IMAGE_FILE_BMP_COLOUR = 30,
  IMAGE_FILE_BMP_GREY = 32,
  IMAGE_FILE_BMP_BILEVEL = 33,
};

#pragma pack(push, 1)
// What the file will hold. The writer reads the size, the sample layout and
// the resolution; the engine fills the descriptive bytes with fixed values.
struct ImageFileHeader {
  uint16_t imageWidth;     // pixels per line
  uint16_t imageLines;     // lines in the image
  uint8_t bitsPerSample;   // 1 or 8
  uint8_t channels;        // 3 for colour, else 1
  uint16_t planes;         // 1
  uint8_t compression;     // 1: none
  uint8_t orientation;     // 1: top line first
  uint8_t colourModel;     // 2 for three channels, else 1
  uint8_t sampleLayout;    // 1: samples of a pixel side by side
  uint16_t xResolution;    // dots per inch
  uint16_t yResolution;
};
#pragma pack(pop)
KEST_LAYOUT(ImageFileHeader, 16, 16);
KEST_OFFSET(ImageFileHeader, bitsPerSample, 4, 4);
KEST_OFFSET(ImageFileHeader, colourModel, 10, 10);
KEST_OFFSET(ImageFileHeader, xResolution, 12, 12);

extern "C" {
// Lines in strips are packed with no gap between them: 8-bit grey one byte a
// pixel, 24-bit colour R, G, B, 1-bit (width + 7) / 8 bytes with the first
// pixel in the most significant bit and a set bit white (the engine's file
// transfer hands bilevel lines over inverted from its own, set-bit-dark ones).
// Returns a file handle above 0, or 0 when the header, the format code or the
// file is unusable (the file is then left as it was).
int32_t WINAPI RwImgOpen(HWND owner, const char* fileName, const ImageFileHeader* header, uint16_t format);
// Adds rows lines of pixelsPerRow pixels below those written so far.
// topDown is 1; byteCount is what the caller vouches is readable at strip.
// Returns 0 on failure (bad handle, a width other than the header's, more
// lines than the image has, a strip shorter than its lines).
int32_t WINAPI RwImgWrite(HWND owner, int32_t file, const uint8_t* strip, int32_t pixelsPerRow, int32_t rows,
                          int32_t topDown, int32_t byteCount);
// Writes the file (lines never written stay white) and frees the handle.
// Returns 1 when the file is complete, 0 otherwise.
int32_t WINAPI RwImgClose(int32_t file);
// Selects the grey palette of an open 8-bit BMP; the two last arguments are 0.
// Returns 1 for such a file, else 0; changes nothing either way, since grey
// BMP files always carry the grey ramp.
int32_t WINAPI RwImgGreyPalette(HWND owner, int32_t file, int32_t, int32_t);
}

// For callers that look the entries up by ordinal.
typedef decltype(&RwImgOpen) ImageFileOpenProc;
typedef decltype(&RwImgWrite) ImageFileWriteProc;
typedef decltype(&RwImgClose) ImageFileCloseProc;
typedef decltype(&RwImgGreyPalette) ImageFileGreyPaletteProc;
