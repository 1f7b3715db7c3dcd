// Test pages with known text, drawn with GDI, and the engine started the
// way the desktop program starts it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Caldev32.h"

struct TextPage {
  int32_t width = 0;  // padded to a multiple of 16 pixels
  int32_t height = 0;
  std::vector<uint8_t> bits;  // rows top first, width / 8 bytes each, ink 1
};

// Lines of text in Tahoma, fontPixels high, drawn with GDI into a DIB of
// 1 bit (palette black, white) or 24 bits: its DWORD-aligned rows, top
// first when topDown, else bottom-up.
std::vector<uint8_t> drawTextDib(int width, int height, int bitsPerPixel, bool topDown,
                                 COLORREF paper, COLORREF ink,
                                 const std::vector<std::wstring>& lines, int fontPixels,
                                 DWORD quality);

// Black text on a white 1-bit page as the engine takes it.
TextPage renderTextPage(int width, int height, const std::vector<std::wstring>& lines,
                        int fontPixels);

// The set-up calls in the program's order; 0 when every call succeeded.
int32_t startEngine(const std::string& folder, int32_t engineLanguage, int32_t country,
                    CaldevCallback callback);

// Page set-up, bits, recognition and page file; 0 when all succeeded.
int32_t recognizeTextPage(const TextPage& page, int32_t dpi, const std::string& pageFile);
