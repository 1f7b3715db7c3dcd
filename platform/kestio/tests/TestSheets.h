// Sheets for the tests of everything that scans: one colour, with
// rectangles painted on it, put into the emulated scanner's feeder.
#pragma once
#include <cstdint>
#include <vector>

struct SheetPatch {
  double left, top, right, bottom;  // inches
  uint8_t r, g, b;
};

// Loads a sheet of the size (inches) at 300 dpi; false, with KestLastError
// saying why, when the feeder refuses it.
bool loadTestSheet(double widthIn, double heightIn, uint8_t r, uint8_t g, uint8_t b,
                   const std::vector<SheetPatch>& patches = {});
