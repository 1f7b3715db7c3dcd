// One 300-dpi A4 colour page (2550 x 3300) through the line post-processing
// with the tone tables active, flip and invert on, against a plain copy of
// the same bytes. Prints the ratio.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DeviceType.h"
#include "DriverSession.h"
#include "JobList.h"
#include "LinePipeline.h"
#include "ScanSettings.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "TwainParams.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  const int width = 2550, lines = 3300;
  ScanSettings settings{};
  SetDefaultSettings(&settings);
  settings.imageType = IMAGE_TYPE_COLOUR;
  settings.pixelType = PIXEL_TYPE_RGB;
  settings.bitsPerSample = 8;
  settings.flip = 1;
  settings.invert = 1;
  settings.brightness[0] = 20;
  currentSettings = &settings;
  SetDeviceType(5);
  twainParamBlock.pixelFlavor = 1;
  scanRecord.bitsPerSample = 8;
  scanRecord.pixelType = PIXEL_TYPE_RGB;
  if (!AllocToneTables() || !BuildToneTables(2)) {
    std::fprintf(stderr, "bench: no tone tables\n");
    return 1;
  }
  toneTablesActive = TRUE;
  transferState.imageWidth = width;
  transferState.lineSamples = width * 3;
  transferState.transferKind = TRANSFER_NATIVE;
  SetupMirror();

  std::vector<uint8_t> page(size_t(width) * 3 * lines), copy(page.size());
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 31);

  auto t = std::chrono::steady_clock::now();
  std::memcpy(copy.data(), page.data(), page.size());
  const double plain = msSince(t);

  t = std::chrono::steady_clock::now();
  PostProcessLines(page.data(), lines);
  const double pipeline = msSince(t);

  const double mb = page.size() / 1e6;
  std::printf("pipeline: A4 colour page, 300 dpi, %.1f MB: post-processing %.1f ms (%.0f MB/s), memcpy %.1f ms, "
              "ratio %.1f\n",
              mb, pipeline, mb / pipeline * 1000, plain, pipeline / plain);
  FreeToneTables();
  return copy[0] == page[0] ? 0 : 0;
}
