#include "TestSheets.h"

#include "ScannerControl.h"

bool loadTestSheet(double widthIn, double heightIn, uint8_t r, uint8_t g, uint8_t b,
                   const std::vector<SheetPatch>& patches) {
  const int w = int(widthIn * 300), h = int(heightIn * 300);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = r;
    rgb[i + 1] = g;
    rgb[i + 2] = b;
  }
  for (const SheetPatch& p : patches)
    for (int y = int(p.top * 300); y < int(p.bottom * 300) && y < h; ++y)
      for (int x = int(p.left * 300); x < int(p.right * 300) && x < w; ++x) {
        uint8_t* px = &rgb[(size_t(y) * w + x) * 3];
        px[0] = p.r;
        px[1] = p.g;
        px[2] = p.b;
      }
  return KestLoadSheetPixels(rgb.data(), w, h, 300) != FALSE;
}
