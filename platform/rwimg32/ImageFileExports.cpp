// The four ordinal entries. Single-threaded like their caller; no exception
// leaves them.
#include "FileTable.h"
#include "ImageFileWriter.h"


namespace {

// Built on first use and shared by the four entries, so a handle from one call is known to the
// next.
rwimg::FileTable& openFiles() {
  static rwimg::FileTable table;
  return table;
}

}  // namespace

extern "C" {

int32_t WINAPI RwImgOpen(HWND, const char* fileName, const ImageFileHeader* header,
                         uint16_t format) {
  try {
    if (!header) return 0;
    std::unique_ptr<rwimg::ImageFile> file = rwimg::ImageFile::open(fileName, *header, format);
    return file ? openFiles().add(std::move(file)) : 0;
  } catch (...) {
    return 0;
  }
}

int32_t WINAPI RwImgWrite(HWND, int32_t file, const uint8_t* strip, int32_t pixelsPerRow,
                          int32_t rows, int32_t, int32_t byteCount) {
  try {
    rwimg::ImageFile* image = openFiles().find(file);
    return image && image->writeStrip(strip, pixelsPerRow, rows, byteCount) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// The image leaves the table before it is encoded, so the handle is spent even if finish fails.
// The file itself is closed when the local pointer goes out of scope, after the result is known.
int32_t WINAPI RwImgClose(int32_t file) {
  try {
    std::unique_ptr<rwimg::ImageFile> image = openFiles().remove(file);
    return image && image->finish() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Only answers whether the file is a grey BMP; the palette itself is set during encoding, whether
// or not this is called.
int32_t WINAPI RwImgGreyPalette(HWND, int32_t file, int32_t, int32_t) {
  rwimg::ImageFile* image = openFiles().find(file);
  return image && image->isGreyBmp() ? 1 : 0;
}

}  // extern "C"
