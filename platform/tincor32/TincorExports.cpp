// The three entries. Each logs its call and fails when the test settings
// say so (TINCOR32_LOG, TINCOR32_FAIL); no exception leaves them.
#include <windows.h>

#include "Bilevel.h"
#include "CallLog.h"
#include "Tincor32.h"

using standin::CallArgs;

namespace {

constexpr int32_t kFailure = 1;

// True when the test settings ask this call to fail. One log serves the three entries; it is built
// on the first call, inside the caller's try block, so a failure to build it becomes an error
// answer too.
bool recordCall(const char* name, const CallArgs& args) {
  static standin::CallLog log("TINCOR32");
  return log.record(name, args);
}

// The result's byte count, or 0 for a page the library does not take.
int64_t resultBytes(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t xDpi,
                    int32_t mode) {
  // Sizes are tested before any arithmetic, so zero and negative values do not reach the products
  // below.
  if (width <= 0 || height <= 0 || xDpi <= 0 || mode != kTcxModeBilevel ||
      !tincor::supportedDepth(bitsPerPixel))
    return 0;
  // Held in 64 bits so that the products do not overflow. A 1700 by 2200 page at 150 dpi has scale
  // 2: 3400 pixels take 428 bytes a row, and 4400 rows give 1883200.
  const int64_t scale = tincor::scaleFor(xDpi);
  const int64_t bytes = tincor::bilevelBytesPerRow(width * scale) * height * scale;
  // The entries report sizes as int32_t, so a larger result counts as a page that cannot be
  // processed.
  return bytes <= INT32_MAX ? bytes : 0;
}

}  // namespace

extern "C" {

int32_t __cdecl TcxInit(void) {
  try {
    return recordCall("TcxInit", CallArgs()) ? kFailure : 0;
  } catch (...) {
    return kFailure;
  }
}

int32_t __cdecl TcxSize(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t xDpi,
                        int32_t mode) {
  try {
    // A forced failure answers 0, the same as a page the library does not take.
    if (recordCall("TcxSize",
                   CallArgs().num(width).num(height).num(bitsPerPixel).num(xDpi).num(mode)))
      return 0;
    return static_cast<int32_t>(resultBytes(width, height, bitsPerPixel, xDpi, mode));
  } catch (...) {
    return 0;
  }
}

int32_t __cdecl TcxProcess(const void* source, int32_t width, int32_t sourceBytesPerRow,
                           int32_t height, int32_t bitsPerPixel, int32_t xDpi, int32_t mode,
                           void* destination, int32_t* outWidth, int32_t* outHeight,
                           int16_t* outBitsPerPixel, int32_t* outDpi, TcxProgress progress,
                           int32_t reserved) {
  try {
    const CallArgs args = CallArgs()
                              .ptr(source, "bits")
                              .num(width)
                              .num(sourceBytesPerRow)
                              .num(height)
                              .num(bitsPerPixel)
                              .num(xDpi)
                              .num(mode)
                              .ptr(destination, "bits")
                              .ptr(outWidth, "out")
                              .ptr(outHeight, "out")
                              .ptr(outBitsPerPixel, "out")
                              .ptr(outDpi, "out")
                              .ptr(reinterpret_cast<const void*>(progress), "progress")
                              .num(reserved);
    // Recorded before the arguments are checked, so refused calls appear in the log as well.
    if (recordCall("TcxProcess", args)) return kFailure;
    // A source row must hold its pixels rounded up to whole bytes: 5 pixels of 4 bits need (20 +
    // 7) / 8 = 3.
    if (!source || !destination || !outWidth || !outHeight || !outBitsPerPixel || !outDpi ||
        resultBytes(width, height, bitsPerPixel, xDpi, mode) == 0 ||
        sourceBytesPerRow < (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8)
      return kFailure;

    auto report = [progress](int32_t value) {
      if (progress) progress(value);
    };
    report(0);
    const tincor::SourcePage page{static_cast<const uint8_t*>(source), width, sourceBytesPerRow,
                                  height, bitsPerPixel};
    const std::vector<uint8_t> grey = tincor::greyLevels(page);
    const int threshold = tincor::otsuThreshold(grey);
    report(20);
    const int32_t scale = tincor::scaleFor(xDpi);
    int32_t reported = 20;
    tincor::writeBilevel(grey, width, height, threshold, scale,
                         static_cast<uint8_t*>(destination), [&](int32_t row, int32_t rows) {
                           // Maps the rows to 20..100 and reports in steps of at least 10. Of 30
                           // rows the third gives 28 and is held back, the fourth gives 30 and is
                           // reported; the last gives 100 whatever the step. The long long factor
                           // keeps 80 * row from overflowing.
                           const int32_t value = 20 + static_cast<int32_t>(80ll * row / rows);
                           if (value >= reported + 10 || row == rows) {
                             reported = value;
                             report(value);
                           }
                         });
    *outWidth = width * scale;
    *outHeight = height * scale;
    *outBitsPerPixel = 1;
    *outDpi = xDpi * scale;
    return 0;
  } catch (...) {
    return kFailure;
  }
}

}  // extern "C"
