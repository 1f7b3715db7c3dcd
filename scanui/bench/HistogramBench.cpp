// The level panels' histogram of a full-frame A4 colour preview (the page at
// the preview's 100 dpi, 850 x 1100 pixels), against one plain pass that
// sums the same bytes. Prints the ratio.
#include <chrono>
#include <cstdio>
#include <vector>

#include "PreviewStandIn.h"
#include "ScannerDialog.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  const int width = 850, height = 1100, rounds = 10;
  std::vector<BYTE> pixels(size_t(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 31 + i / 7);
  ScanSettings settings{};
  settings.pixelType = PIXEL_TYPE_RGB;
  // Without the library's resources the dialog makes no window; the
  // histogram needs only its preview, which a stand-in serves.
  previewPaneFactory = [](HBRUSH) -> PreviewPane* { return new PreviewStandIn(); };
  CScannerDialog dialog(nullptr);
  auto* preview = static_cast<PreviewStandIn*>(dialog.Preview());
  preview->SetImage(width, height, PIXEL_TYPE_RGB, pixels);
  preview->mappedFrame = {0, 0, width, height};
  std::vector<uint32_t> bins(1024);
  std::vector<BYTE> line(size_t(width) * 3);

  auto t = std::chrono::steady_clock::now();
  unsigned long long sum = 0;
  for (int r = 0; r < rounds; ++r)
    for (BYTE b : pixels) sum += b;
  const double plain = msSince(t) / rounds;

  t = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) dialog.ComputeHistogram(bins.data(), line.data(), &settings);
  const double histogram = msSince(t) / rounds;

  std::printf("histogram of an A4 colour preview: %.2f ms, plain pass %.2f ms, ratio %.2f (sum %llu)\n",
              histogram, plain, plain > 0 ? histogram / plain : 0.0, sum);
  return 0;
}
