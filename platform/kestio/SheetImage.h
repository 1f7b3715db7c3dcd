// Turning a picture into a sheet: decoding an image file with the
// platform's imaging component and scaling it to the sensor's 300 dpi.
// Control side only; the driver's process never decodes anything.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top-down, R G B
  double dpiX = 0;              // as the file states it; 0 when it states none
  double dpiY = 0;
};

// Decodes PNG, BMP, TIFF, JPEG (whatever the imaging component knows).
bool decodeImageFile(const char* path, RgbImage& image, std::string& error);

// Area-weighted scaling from dpiX x dpiY to 300 x 300 dpi.
RgbImage scaleTo300(const uint8_t* rgb, uint32_t width, uint32_t height, double dpiX, double dpiY);

}  // namespace kest
