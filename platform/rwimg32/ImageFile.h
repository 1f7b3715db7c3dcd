// One image file being written: the page it will hold, the lines received
// so far and the file it goes into when it is closed.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ImageEncoder.h"
#include "ImageFileWriter.h"

namespace rwimg {

class ImageFile {
 public:
  // Checks the header against the format code and opens the file for
  // writing without changing it; nullptr when either is unusable.
  static std::unique_ptr<ImageFile> open(const char* fileName, const ImageFileHeader& header,
                                         uint16_t format);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  bool isGreyBmp() const;
  // Strip lines in the caller's packing (see ImageFileWriter.h).
  bool writeStrip(const uint8_t* strip, int32_t pixelsPerRow, int32_t rows, int32_t byteCount);
  // Encodes the page and replaces the file's contents with it.
  bool finish();

 private:
  explicit ImageFile(const Page& page);

  Page page_;
  uint32_t linesWritten_ = 0;
  std::vector<uint8_t> rows_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace rwimg
