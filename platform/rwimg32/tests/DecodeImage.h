// Reading an image file back through the imaging component, for the tests
// of everything that writes image files.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <string>
#include <vector>

// What a file holds, as the imaging component reads it.
struct DecodedImage {
  GUID container = {};
  WICPixelFormatGUID pixelFormat = {};
  UINT width = 0, height = 0;
  double xDpi = 0, yDpi = 0;
  std::vector<WICColor> palette;
  std::vector<uint8_t> rgb;  // top-down R G B
};

// Empty when the file decodes, else the step that failed and its code.
// COM must be initialised on the calling thread.
std::string decode(const std::string& path, DecodedImage& image);
