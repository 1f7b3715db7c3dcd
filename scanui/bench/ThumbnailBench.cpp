// The job title dialog's thumbnail of a 100-dpi A4 colour preview (827 x
// 1169), whole page framed, into the dialog's thumbnail area, against one
// plain copy of the preview's bytes. Prints the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "JobThumbnail.h"
#include "JobWindowOwner.h"

namespace {

// Reads the steady clock, which no clock adjustment can turn back, and returns fractional
// milliseconds.
double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// A preview image and nothing else of the scanner dialog.
class PreviewOnly : public JobWindowOwner {
 public:
  // The product starts as size_t, so it is not worked out in int; 827 x 1169 x 3 gives 2,900,289
  // bytes. The cast keeps the low eight bits of the pattern, so the image is not one flat colour.
  PreviewOnly(int width, int height) : width_(width), height_(height), image(size_t(width) * height * 3) {
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + i / 7);
  }
  void AddJob(const ScanSettings*) override {}
  int SwitchToJob(CJobFile*, int, int) override { return 0; }
  void RemoveJob(CJobFile*) override {}
  void RefreshToolWindows() override {}
  void RefreshPanelButtons() override {}
  void GetFrameSizeInUnits(float*, float*) override {}
  int GetPreviewFrame(RECT* out, const ScanSettings*) override {
    *out = RECT{0, 0, width_, height_};
    return PIXEL_TYPE_RGB;
  }
  SIZE PreviewImageSize() override { return SIZE{width_, height_}; }
  void ReadPreviewRegion(int y, int x, int width, BYTE* out) override {
    // Rows follow each other without padding: y = 2, x = 5 at width 827 starts at byte (1654 + 5)
    // * 3 = 4977. The caller keeps the run inside the image.
    std::memcpy(out, &image[(size_t(y) * width_ + x) * 3], size_t(width) * 3);
  }
  HWND MainWindow() override { return nullptr; }

  int width_, height_;
  std::vector<uint8_t> image;
};

}  // namespace

int main() {
  // Where the engine finds the display library in the install layout.
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  ::LoadLibraryA((std::string(windows) + "\\twain_32\\kest\\VISPA32.dll").c_str());
  PreviewOnly preview(827, 1169);
  ScanSettings settings{};
  SetDefaultSettings(&settings);
  settings.imageType = IMAGE_TYPE_COLOUR;
  settings.pixelType = PIXEL_TYPE_RGB;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen's context, because a fresh memory context would yield a monochrome
  // bitmap.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 160, 160);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const RECT target = {10, 10, 133, 143};
  // This untimed call proves that drawing works and takes the first-use costs out of the rounds
  // below.
  if (!DrawJobThumbnail(dc, target, preview, settings)) {
    std::fprintf(stderr, "bench: no thumbnail (display library missing?)\n");
    return 1;
  }
  std::vector<uint8_t> copy(preview.image.size());
  // The fastest of five rounds counts, which drops rounds slowed by other work.
  double plain = 1e9, thumbnail = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto t = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), preview.image.data(), copy.size());
    plain = std::min(plain, msSince(t));
    t = std::chrono::steady_clock::now();
    DrawJobThumbnail(dc, target, preview, settings);
    thumbnail = std::min(thumbnail, msSince(t));
  }
  // The divisor is held at 0.001 ms or more, so a copy too short to measure cannot divide by zero.
  std::printf("thumbnail of an A4 colour preview: %.2f ms, plain copy %.3f ms, ratio %.1f\n", thumbnail, plain,
              thumbnail / std::max(plain, 1e-3));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return 0;
}
