// The three colour tables of the display library: the fixed 3-3-2 colour cube
// used on 256-colour displays, the grey ramp of 8-bit images and the two
// colours of 1-bit images.
#pragma once
#include <windows.h>

#include <cstdint>

constexpr int kColourTableSize = 256;

// Red and green take eight levels (k * 255 / 7 rounded), blue four (k * 85).
constexpr uint8_t kEightLevels[8] = {0, 36, 73, 109, 146, 182, 219, 255};
constexpr uint8_t kFourLevels[4] = {0, 85, 170, 255};

// Entry i = (red level i >> 5, green level (i >> 2) & 7, blue level i & 3).
RGBQUAD colourCubeEntry(unsigned index);

// The cube index of a colour: red and green cut to their top three bits, blue
// rounded to the nearest of its four levels.
uint8_t colourCubeIndex(int red, int green, int blue);

void fillColourCube(RGBQUAD* table);  // 256 entries
void fillGreyRamp(RGBQUAD* table);    // 256 entries, k = (k, k, k)
void fillTwoColour(RGBQUAD* table);   // 0 white, 1 black
