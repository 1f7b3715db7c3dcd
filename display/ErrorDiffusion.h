// Fitting a 24-bit image to a 256-colour display: nearest-neighbour resampling
// to the destination size and error diffusion to the 3-3-2 colour cube.
#pragma once
#include <cstddef>
#include <cstdint>

// A bottom-up 24-bit image, rows of blue, green, red padded to stride bytes.
struct RgbImage {
  const uint8_t* bits;
  int width;
  int height;
  size_t stride;
};

// Writes outHeight rows of outWidth cube indices (row k at out + k * outStride),
// buffer row k taken from source row k * height / outHeight. The work needs two
// line buffers of outWidth * 3 bytes each, handed in by the caller.
void ditherToColourCube(const RgbImage& source, int outWidth, int outHeight, uint8_t* out,
                        size_t outStride, uint8_t* currentLine, uint8_t* lineBelow);
