// One 300-dpi colour page (2550 x 3300) through the line post-processing
// with the tone tables active, flip and invert on, against a plain copy of
// the same bytes; several warm runs of each.
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchFigures.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "JobList.h"
#include "LinePipeline.h"
#include "ScanSettings.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "TwainParams.h"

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
  // The global keeps a pointer to this local, so settings must stay alive until the last run is
  // done.
  currentSettings = &settings;
  SetDeviceType(5);
  twainParamBlock.pixelFlavor = 1;
  scanRecord.bitsPerSample = 8;
  scanRecord.pixelType = PIXEL_TYPE_RGB;
  // Without the tables the runs would time a different chain, so a failure here ends the bench
  // with exit code 1.
  if (!AllocToneTables() || !BuildToneTables(2)) {
    std::fprintf(stderr, "bench: no tone tables\n");
    return 1;
  }
  toneTablesActive = TRUE;
  transferState.imageWidth = width;
  // Three samples a pixel: 2550 * 3 = 7650 for the line.
  transferState.lineSamples = width * 3;
  transferState.transferKind = TRANSFER_NATIVE;
  SetupMirror();

  std::vector<uint8_t> page(size_t(width) * 3 * lines), copy(page.size());
  // 31 is odd, so the pattern passes through all 256 byte values before it repeats.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 31);

  const BenchFigure plain = benchRuns(15, [&] {
    auto t = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), page.data(), page.size());
    return benchMsSince(t);
  });
  // The page is not refilled between runs: whatever one run writes into it is the next run's
  // input. The plain copy is timed first, on the untouched pattern.
  const BenchFigure chain = benchRuns(15, [&] {
    auto t = std::chrono::steady_clock::now();
    PostProcessLines(page.data(), lines);
    return benchMsSince(t);
  });
  // Megabytes are millions of bytes here: 2550 * 3 * 3300 = 25,245,000 prints as 25.2.
  std::printf("pipeline: colour page %d x %d at 300 dpi, %.1f MB, mirror + tone tables + invert, 15 warm runs\n",
              width, lines, page.size() / 1e6);
  printFigure("post-processing chain", chain);
  printFigure("memcpy of the same bytes", plain);
  printRatio("chain / memcpy", chain, plain, 3.0);
  FreeToneTables();
  return copy[0] == page[0] ? 0 : 0;
}
