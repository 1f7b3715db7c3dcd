// Bilevel conversion: the twelve halftone matrices, the ordered dither and
// the fixed threshold that pack 8-bit grey lines into 1-bit lines, and the
// preview's 8-bit renderings of the same.
#pragma once
#include <array>
#include <cstdint>

struct HalftonePattern {
  int size;
  const uint8_t* entries;  // size x size thresholds, rows top to bottom
  uint8_t at(int row, int column) const { return entries[row * size + column]; }
};

enum : int { HALFTONE_PATTERNS = 12 };

// Pattern 1..12.
const HalftonePattern& HalftoneMatrix(int pattern);

constexpr std::array<uint8_t, 256> makeBitReversal() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    table[i] = static_cast<uint8_t>(r);
  }
  return table;
}

// Entry i is i with its eight bits in reverse order.
inline constexpr std::array<uint8_t, 256> bitReversal = makeBitReversal();

// Packs `lines` lines of `width` grey bytes into 1-bit lines of
// (width + 7) / 8 bytes; a set bit is dark. The dither's row phase starts at
// `firstRow` (the line number within the page), so strips join seamlessly.
void ditherLines(const uint8_t* source, uint8_t* destination, int width, int lines,
                 const HalftonePattern& matrix, uint32_t firstRow);
void thresholdLines(const uint8_t* source, uint8_t* destination, int width, int lines, uint8_t threshold);

// The preview's renderings: 0 for dark, 255 for light, one byte a pixel.
void ThresholdPreview(const uint8_t* source, uint8_t* destination, int width, int lines, uint8_t threshold);
void HalftonePreview(const uint8_t* source, uint8_t* destination, int width, int lines, int pattern);
