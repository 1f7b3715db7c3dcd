// Turning a finished page into the bytes of a TIFF or BMP file through the
// platform's imaging component.
#pragma once
#include <cstdint>
#include <vector>

namespace rwimg {

enum class Container { Tiff, Bmp };

// How the rows of a page are laid out in memory, top line first:
//   Colour:   B G R, three bytes a pixel
//   Grey:     one byte a pixel, 0 black
//   Bilevel:  eight pixels a byte, most significant bit first, a set bit white
//             (the engine hands 1-bit files over inverted from its own lines)
enum class PixelLayout { Colour, Grey, Bilevel };

struct Page {
  Container container = Container::Tiff;
  PixelLayout layout = PixelLayout::Grey;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;  // bytes a row
  double xDpi = 0;      // 0: the file states no resolution
  double yDpi = 0;
  const uint8_t* rows = nullptr;
};

// Returns false when the imaging component cannot encode the page as asked.
bool encodePage(const Page& page, std::vector<uint8_t>& file);

}  // namespace rwimg
