// Image files to and from packed DIBs. Files are read whole into memory
// first (they arrive as open handles or paths); decoders never read past
// the bytes they were given.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace accu {

// The library's format codes.
constexpr int kFormatTiff = 0;
constexpr int kFormatBmp = 1;
constexpr int kFormatPcx = 2;
constexpr int kFormatJpeg = 13;
constexpr int kFormatOther = 25;  // something the imaging component reads; saved back as BMP

// The library's error codes.
constexpr int kTooLarge = -1;
constexpr int kNoFile = -2;
constexpr int kUnreadable = -3;
constexpr int kCannotCreate = -4;
constexpr int kNoMemory = -5;
constexpr int kBadArgument = -6;
constexpr int kNoImage = -8;
constexpr int kDiskFull = -9;
constexpr int kUnsuitable = -22;

// Reports work done to the caller's progress function: step(i, n) for i of
// n units, at most ten reports an operation.
class Progress {
 public:
  explicit Progress(std::function<void(int total)> report = nullptr) : report_(std::move(report)) {}
  void step(int done, int total);
  void finish();

 private:
  std::function<void(int total)> report_;
  int reported_ = 0;
};

struct LoadRequest {
  int page = 0;
  int reduceWidth = 0;  // 0, 0: full size
  int reduceHeight = 0;
  uint64_t memoryLimit = 64ull << 20;
  Progress* progress = nullptr;
};

// Format code of file contents, or kUnreadable.
int detectFormat(const std::vector<uint8_t>& file);
// A new DIB of the requested page, or an error code (dib stays null).
int decodeImage(const std::vector<uint8_t>& file, const LoadRequest& request, HGLOBAL& dib);
// The header a load would give, without pixels; 0 or an error code.
int readImageInfo(const std::vector<uint8_t>& file, BITMAPINFOHEADER& header);
// Number of images in the file, or an error code.
int countImages(const std::vector<uint8_t>& file);
// File contents holding pages (TIFF: every page, in order; other formats: the first).
int encodeImages(const std::vector<HGLOBAL>& pages, int format, Progress* progress,
                 std::vector<uint8_t>& file);

// The PCX codec (the imaging component has none).
int decodePcx(const std::vector<uint8_t>& file, const LoadRequest& request, HGLOBAL& dib);
int readPcxInfo(const std::vector<uint8_t>& file, BITMAPINFOHEADER& header);
int encodePcx(HGLOBAL dib, std::vector<uint8_t>& file);

// Puts a pixel of a source row into a target row, both of bpp bits a pixel.
void copyPixel(const uint8_t* source, int sx, uint8_t* target, int tx, int bpp);

}  // namespace accu
