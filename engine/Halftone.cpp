/*
 * Turns 8-bit grey lines into dark and light by comparing each pixel with a threshold, either one
 * fixed value or an entry of a small matrix tiled over the lines. Two functions pack the result
 * into bits for output, and two write a byte a pixel for the preview. Each preview function uses
 * the same comparison as its packing partner, so a change to one must be made in the other too.
 * The matrices are constant, and no state is kept between calls.
 */
#include "Halftone.h"

namespace {

const uint8_t pattern1[] = {
    98,  77,  49,  105, 154, 175, 203, 144, 46,  28,  32,  84,  210, 228, 224, 168,
    70,  39,  35,  56,  182, 217, 221, 196, 119, 42,  63,  91,  130, 214, 189, 161,
    158, 179, 207, 151, 102, 81,  53,  112, 210, 228, 224, 172, 46,  28,  32,  88,
    186, 217, 221, 200, 74,  39,  35,  60,  137, 214, 193, 165, 126, 42,  67,  95};
const uint8_t pattern2[] = {
    18,  32,  21,  35,  25,  39,  28,  42,  46,  60,  49,  63,  53,  67,  56,  70,
    74,  88,  77,  91,  81,  95,  84,  98,  102, 116, 105, 119, 109, 123, 112, 126,
    130, 144, 133, 147, 137, 151, 140, 154, 158, 172, 161, 175, 165, 179, 168, 182,
    186, 200, 189, 203, 193, 207, 196, 210, 214, 228, 217, 231, 221, 235, 224, 238};
const uint8_t pattern3[] = {
    18, 46, 74, 102, 130, 158, 186, 214, 21, 49, 77, 105, 133, 161, 189, 217,
    25, 53, 81, 109, 137, 165, 193, 221, 28, 56, 84, 112, 140, 168, 196, 224,
    32, 60, 88, 116, 144, 172, 200, 228, 35, 63, 91, 119, 147, 175, 203, 231,
    39, 67, 95, 123, 151, 179, 207, 235, 42, 70, 98, 126, 154, 182, 210, 238};
const uint8_t pattern4[] = {
    21,  130, 49,  158, 28,  137, 56,  165, 186, 77,  214, 105, 193, 84,  221, 112,
    63,  172, 35,  144, 70,  179, 42,  151, 228, 119, 200, 91,  235, 126, 207, 98,
    28,  137, 56,  165, 21,  130, 49,  158, 193, 84,  221, 112, 186, 77,  214, 105,
    70,  179, 42,  151, 63,  172, 35,  144, 235, 126, 207, 98,  228, 119, 200, 91};
const uint8_t pattern5[] = {36,  44,  52,  132, 228, 220, 28,  20,  68,  148, 236, 212,
                            116, 100, 84,  164, 180, 196, 140, 228, 220, 36,  44,  60,
                            156, 236, 212, 28,  20,  76,  172, 188, 204, 124, 108, 92};
const uint8_t pattern6[] = {236, 101, 110, 119, 128, 227, 91,  29,  38,  137, 218, 83, 20,
                            47,  146, 209, 74,  65,  56,  155, 200, 191, 182, 173, 164};
const uint8_t pattern7[] = {227, 191, 119, 155, 236, 146, 83,  56,  91,  200, 110, 47, 20,
                            29,  128, 182, 74,  38,  65,  164, 218, 137, 101, 173, 209};
const uint8_t pattern8[] = {107, 121, 135, 149, 93, 23, 37, 163, 79, 65, 51, 177, 233, 219, 205, 191};
const uint8_t pattern9[] = {149, 135, 107, 65, 121, 93, 51, 191, 79, 37, 177, 219, 23, 163, 205, 233};
const uint8_t pattern10[] = {219, 163, 107, 233, 93, 37, 51, 177, 149, 23, 65, 121, 205, 79, 135, 191};
const uint8_t pattern11[] = {40, 150, 84, 216, 128, 172, 106, 194, 62};
const uint8_t pattern12[] = {44, 212, 156, 100};

// Each size must fit its array, which needs size * size entries (6 goes with the 36 of pattern5),
// because the loops index it without a check. The position in this table, counted from 1, is the
// pattern number.
const HalftonePattern patterns[HALFTONE_PATTERNS] = {
    {8, pattern1}, {8, pattern2}, {8, pattern3}, {8, pattern4},  {6, pattern5},  {5, pattern6},
    {5, pattern7}, {4, pattern8}, {4, pattern9}, {4, pattern10}, {3, pattern11}, {2, pattern12},
};


}  // namespace


// A number outside 1..12 falls back to pattern 1, so the reference is valid for any input.
const HalftonePattern& HalftoneMatrix(int pattern) {
  if (pattern < 1 || pattern > HALFTONE_PATTERNS) pattern = 1;
  return patterns[pattern - 1];
}

void ditherLines(const uint8_t* source, uint8_t* destination, int width, int lines,
                 const HalftonePattern& matrix, uint32_t firstRow) {
  const int packed = (width + 7) / 8;
  uint32_t row = firstRow % matrix.size;
  for (int y = 0; y < lines; ++y) {
    const uint8_t* thresholds = matrix.entries + row * matrix.size;
    // The column runs on across byte borders and restarts only with a new line; matrices of 3, 5
    // or 6 columns do not line up with 8 pixels.
    int column = 0;
    for (int byte = 0; byte < packed; ++byte) {
      uint8_t out = 0;
      // The last byte may be partial: a width of 10 takes 2 bytes, and the second handles 2 pixels
      // and leaves its other six bits 0, which is light.
      const int end = width - byte * 8 < 8 ? width - byte * 8 : 8;
      for (int bit = 0; bit < end; ++bit) {
        // The leftmost pixel goes to the highest bit. A grey equal to its threshold is dark here,
        // unlike in the fixed threshold below.
        if (source[byte * 8 + bit] <= thresholds[column]) out |= static_cast<uint8_t>(0x80 >> bit);
        if (++column == matrix.size) column = 0;
      }
      destination[byte] = out;
    }
    source += width;
    destination += packed;
    if (++row == static_cast<uint32_t>(matrix.size)) row = 0;
  }
}

// The comparison is strict: at threshold 128 a grey of 127 sets its bit and 128 does not, and
// threshold 0 leaves the whole line light.
void thresholdLines(const uint8_t* source, uint8_t* destination, int width, int lines, uint8_t threshold) {
  const int packed = (width + 7) / 8;
  for (int y = 0; y < lines; ++y) {
    for (int byte = 0; byte < packed; ++byte) {
      uint8_t out = 0;
      const int end = width - byte * 8 < 8 ? width - byte * 8 : 8;
      for (int bit = 0; bit < end; ++bit)
        if (source[byte * 8 + bit] < threshold) out |= static_cast<uint8_t>(0x80 >> bit);
      destination[byte] = out;
    }
    source += width;
    destination += packed;
  }
}

void ThresholdPreview(const uint8_t* source, uint8_t* destination, int width, int lines, uint8_t threshold) {
  const long total = static_cast<long>(width) * lines;
  for (long i = 0; i < total; ++i) destination[i] = source[i] < threshold ? 0 : 255;
}

// The matrix starts at its top row on every call, as there is no first row to pass; an image
// rendered in pieces keeps its pattern only if each piece starts at a multiple of the matrix size.
void HalftonePreview(const uint8_t* source, uint8_t* destination, int width, int lines, int pattern) {
  const HalftonePattern& matrix = HalftoneMatrix(pattern);
  for (int y = 0; y < lines; ++y) {
    const uint8_t* thresholds = matrix.entries + (y % matrix.size) * matrix.size;
    for (int x = 0; x < width; ++x)
      destination[x] = source[x] <= thresholds[x % matrix.size] ? 0 : 255;
    source += width;
    destination += width;
  }
}
