// Skew detection, de-skewing and cleaning of an A4 page at 300 dpi in
// 1 bit, each as a ratio to one pass copying the page's bits.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchFigures.h"
#include "FaxImageOps.h"
#include "ImageLibrary.h"
#include "KivApp.h"

namespace {

// Lines of words, falling by one row every 60 pixels, on white.
int makePage(int width, int height) {
  // Rows are padded to whole 32-bit words: 2480 pixels need 78 words, so 312 bytes.
  const int stride = ((width + 31) / 32) * 4;
  // The 48 bytes before the pixels are the 40-byte header and two 4-byte palette entries. Filling
  // with 0xFF sets every pixel to index 1 and makes that entry white; only entry 0 still has to be
  // made black.
  std::vector<unsigned char> dib(48 + static_cast<size_t>(stride) * height, 0xFF);
  BITMAPINFOHEADER h = {40, width, height, 1, 1, BI_RGB, 0, 300, 300, 0, 0};
  std::memcpy(dib.data(), &h, 40);
  std::memset(dib.data() + 40, 0, 4);
  unsigned char* bits = dib.data() + 48;
  for (int line = 150; line < height - 200; line += 50)
    for (int x = 150; x < width - 150; ++x) {
      // Counted in 24-pixel cells, four are inked and the fifth is left white: x from 216 to 239
      // is cell 9, and 9 % 5 is 4.
      if ((x / 24) % 5 == 4) continue;  // the gap between words
      for (int t = 0; t < 6; ++t) {
        // One row in 60 pixels is a slope of about 0.95 degrees, the size of angle DetectSkew has
        // to find. The last line starts at row 3300 and reaches 3300 + 5 + 38 = 3343, inside the
        // 3508 rows.
        const int y = line + t + x / 60;
        // The leftmost pixel is the byte's high bit: x = 150 clears 0x02 in byte 18.
        bits[static_cast<size_t>(stride) * y + x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
      }
    }
  return IMG_import_dib(dib.data());
}

}  // namespace

int main() {
  CKivApp app;
  const int width = 2480, height = 3508;
  const int page = makePage(width, height);
  if (page <= 0) return 1;
  HGLOBAL dib = IMG_get_dib(page, nullptr, nullptr, nullptr);
  const size_t bytes = static_cast<size_t>((width + 31) / 32) * 4 * height;
  // Allocated and zeroed before the timed runs, so they measure the copying alone.
  std::vector<unsigned char> copy(bytes);
  const BenchFigure pass = benchRuns(5, [&] {
    const auto t = std::chrono::steady_clock::now();
    const auto* from = static_cast<const unsigned char*>(GlobalLock(dib)) + 48;
    std::memcpy(copy.data(), from, bytes);
    GlobalUnlock(dib);
    return benchMsSince(t);
  });
  double angle = 0;
  const BenchFigure detect = benchRuns(3, [&] {
    const auto t = std::chrono::steady_clock::now();
    // The angle outlives the lambda because Deskew turns the page by it, so detection has to run
    // first.
    angle = DetectSkew(page);
    return benchMsSince(t);
  });
  const BenchFigure deskew = benchRuns(3, [&] {
    const auto t = std::chrono::steady_clock::now();
    const int turned = Deskew(page, angle);
    // The clock is read before the result is deleted, which keeps the deletion out of the figure;
    // page itself stays the source for every run.
    const double ms = benchMsSince(t);
    IMG_delete_image(turned);
    return ms;
  });
  const BenchFigure clean = benchRuns(3, [&] {
    const auto t = std::chrono::steady_clock::now();
    const int cleaned = CleanImage(page, 10);
    const double ms = benchMsSince(t);
    IMG_delete_image(cleaned);
    return ms;
  });
  std::printf("fax enhancement, A4 at 300 dpi in 1 bit (%d x %d), detected %.3f degrees\n", width, height, angle);
  printFigure("one pass copying the page's bits", pass);
  printFigure("DetectSkew", detect);
  printFigure("Deskew", deskew);
  printFigure("CleanImage", clean);
  std::printf("  ratio DetectSkew / copy %.0f (medians %.0f)\n", detect.min / pass.min, detect.median / pass.median);
  std::printf("  ratio Deskew / copy     %.0f (medians %.0f)\n", deskew.min / pass.min, deskew.median / pass.median);
  std::printf("  ratio CleanImage / copy %.0f (medians %.0f)\n", clean.min / pass.min, clean.median / pass.median);
  IMG_delete_image(page);
  return 0;
}
