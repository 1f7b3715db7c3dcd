/*
 * Gathers the strips of one page in memory and writes the image file in one go at the end. open
 * matches the header to a format code, allocates the whole page and opens the file; writeStrip
 * then appends lines from the top down, with linesWritten_ as the current position. finish has
 * encodePage build the complete file image before it touches the contents on disk, so a page that
 * cannot be encoded leaves them as they were.
 */
#include "ImageFile.h"

#include <algorithm>

namespace rwimg {
namespace {

// Larger pages do not fit the encoder's 32-bit buffer sizes.
constexpr uint64_t kMaxPageBytes = 1u << 30;

struct FormatCode {
  uint16_t code;
  Container container;
  PixelLayout layout;
  uint8_t bitsPerSample;
  uint8_t channels;
};

// Depth and channels are what the header must state for the code; open refuses a mismatch, so the
// stride computed from the layout agrees with the header.
const FormatCode kFormats[] = {
    {IMAGE_FILE_TIFF_COLOUR, Container::Tiff, PixelLayout::Colour, 8, 3},
    {IMAGE_FILE_TIFF_GREY, Container::Tiff, PixelLayout::Grey, 8, 1},
    {IMAGE_FILE_TIFF_BILEVEL, Container::Tiff, PixelLayout::Bilevel, 1, 1},
    {IMAGE_FILE_BMP_COLOUR, Container::Bmp, PixelLayout::Colour, 8, 3},
    {IMAGE_FILE_BMP_GREY, Container::Bmp, PixelLayout::Grey, 8, 1},
    {IMAGE_FILE_BMP_BILEVEL, Container::Bmp, PixelLayout::Bilevel, 1, 1},
};

uint32_t rowBytes(PixelLayout layout, uint32_t width) {
  switch (layout) {
    case PixelLayout::Colour:
      return width * 3;
    case PixelLayout::Grey:
      return width;
    case PixelLayout::Bilevel:
      break;
  }
  // Rounds up to whole bytes: 37 pixels take (37 + 7) / 8 = 5 bytes.
  return (width + 7) / 8;
}

}  // namespace

std::unique_ptr<ImageFile> ImageFile::open(const char* fileName, const ImageFileHeader& header,
                                           uint16_t format) {
  const FormatCode* code =
      std::find_if(std::begin(kFormats), std::end(kFormats),
                   [format](const FormatCode& f) { return f.code == format; });
  // The end test comes first, because code may not be dereferenced when nothing matched.
  if (code == std::end(kFormats) || header.bitsPerSample != code->bitsPerSample ||
      header.channels != code->channels || header.imageWidth == 0 || header.imageLines == 0)
    return nullptr;
  Page page;
  page.container = code->container;
  page.layout = code->layout;
  page.width = header.imageWidth;
  page.height = header.imageLines;
  page.stride = rowBytes(page.layout, page.width);
  page.xDpi = header.xResolution;
  page.yDpi = header.yResolution;
  // Widened to 64 bits before multiplying: a colour page of 60000 by 60000 needs 10.8 billion
  // bytes, which would wrap in 32 bits and could slip under the limit.
  if (!fileName || uint64_t(page.stride) * page.height > kMaxPageBytes) return nullptr;
  // The page's memory first and the file last, so that a refused page
  // leaves no new file behind; the contents stay until the page is complete.
  std::unique_ptr<ImageFile> image(new ImageFile(page));
  image->file_ = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (image->file_ == INVALID_HANDLE_VALUE) return nullptr;
  return image;
}

ImageFile::ImageFile(const Page& page) : page_(page) {
  // Lines never written come out white.
  const uint8_t white = 0xFF;
  rows_.assign(size_t(page_.stride) * page_.height, white);
  // Taken after the allocation; rows_ is not resized afterwards, so the pointer holds for the
  // object's life.
  page_.rows = rows_.data();
}

ImageFile::~ImageFile() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool ImageFile::isGreyBmp() const {
  return page_.container == Container::Bmp && page_.layout == PixelLayout::Grey;
}

bool ImageFile::writeStrip(const uint8_t* strip, int32_t pixelsPerRow, int32_t rows,
                           int32_t byteCount) {
  // linesWritten_ never passes the height, so the subtraction cannot wrap. byteCount may exceed
  // what the rows need, but not fall short of it; a refusal changes nothing.
  if (!strip || pixelsPerRow != int32_t(page_.width) || rows < 1 ||
      uint32_t(rows) > page_.height - linesWritten_ ||
      byteCount < 0 || uint64_t(byteCount) < uint64_t(page_.stride) * uint32_t(rows))
    return false;
  uint8_t* target = rows_.data() + size_t(linesWritten_) * page_.stride;
  const size_t bytes = size_t(page_.stride) * uint32_t(rows);
  if (page_.layout == PixelLayout::Colour) {
    // Swaps red and blue: the strip's 10 20 30 is stored as 30 20 10.
    for (size_t i = 0; i < bytes; i += 3) {
      target[i] = strip[i + 2];
      target[i + 1] = strip[i + 1];
      target[i + 2] = strip[i];
    }
  } else {
    std::copy(strip, strip + bytes, target);
  }
  linesWritten_ += uint32_t(rows);
  return true;
}

bool ImageFile::finish() {
  std::vector<uint8_t> bytes;
  if (!encodePage(page_, bytes)) return false;
  if (SetFilePointer(file_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    // A write that succeeds with no bytes counts as failure, or the loop would never end.
    if (!WriteFile(file_, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  // The file pointer now stands just past the last byte, so this cuts off the tail of a longer old
  // file.
  return SetEndOfFile(file_) != 0;
}

}  // namespace rwimg
