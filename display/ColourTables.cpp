/*
 * Fills caller-supplied colour tables and maps colours to cube indices and back; an index
 * converted to a colour returns unchanged, while a colour comes back as a cube level.
 */
#include "ColourTables.h"

namespace {

RGBQUAD rgb(uint8_t red, uint8_t green, uint8_t blue) {
  RGBQUAD q;
  q.rgbRed = red;
  q.rgbGreen = green;
  q.rgbBlue = blue;
  q.rgbReserved = 0;
  return q;
}

}  // namespace

RGBQUAD colourCubeEntry(unsigned index) {
  return rgb(kEightLevels[(index >> 5) & 7], kEightLevels[(index >> 2) & 7], kFourLevels[index & 3]);
}

uint8_t colourCubeIndex(int red, int green, int blue) {
  // Blue 128 leaves 43 over level 1 and stays there; 129 leaves 44 and rises to 2.
  int blueLevel = blue / 85 + (blue % 85 > 43 ? 1 : 0);
  return static_cast<uint8_t>((red & 0xE0) | ((green >> 5) << 2) | blueLevel);
}

void fillColourCube(RGBQUAD* table) {
  for (int i = 0; i < kColourTableSize; ++i) table[i] = colourCubeEntry(i);
}

void fillGreyRamp(RGBQUAD* table) {
  for (int i = 0; i < kColourTableSize; ++i) {
    auto k = static_cast<uint8_t>(i);
    table[i] = rgb(k, k, k);
  }
}

void fillTwoColour(RGBQUAD* table) {
  table[0] = rgb(255, 255, 255);
  table[1] = rgb(0, 0, 0);
}
