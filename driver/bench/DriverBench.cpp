// One A4 colour page at 300 dpi (2480 x 3508) read through the driver's
// exports, against exactly the same lines and bytes read straight from the
// emulated scanner; several warm runs of each, with the driver's own
// settling time. The page's preparation at its first read (calibration and
// its settling waits) is measured on its own and is not part of either.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "DriverParams.h"
#include "ScannerControl.h"

namespace {

const uint16_t A4_WIDTH = 8267, A4_HEIGHT = 11694;  // thousandths of an inch: 2480 x 3508 at 300 dpi

TarvDrvProc entry(HMODULE m, const char* name) {
  return reinterpret_cast<TarvDrvProc>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

bool loadA4() {
  const int w = A4_WIDTH * 300 / 1000, h = A4_HEIGHT * 300 / 1000;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(128 + (i % 97));
  return KestLoadSheetPixels(rgb.data(), w, h, 300);
}

}  // namespace

int main() {
  char windir[MAX_PATH];
  GetWindowsDirectoryA(windir, MAX_PATH);
  const std::string kest = std::string(windir) + "\\twain_32\\kest";
  // The driver's own waits, whatever a test left in the settings.
  WritePrivateProfileStringA("Driver", nullptr, nullptr, (kest + "\\data\\kest32.ini").c_str());
  HMODULE driver = LoadLibraryA((kest + "\\VEMOA4.dll").c_str());
  if (!driver) {
    std::fprintf(stderr, "bench: the driver library is not installed\n");
    return 1;
  }
  TarvDrvProc init = entry(driver, "TarvDrvInit"), scan = entry(driver, "TarvDrvScan"),
              read = entry(driver, "TarvDrvReadImage");
  KestReset();
  DriverInitParams ip{};
  ip.command = DRV_INIT;
  ip.status = DRV_STATUS_PRESET;
  if (init(reinterpret_cast<DriverParams*>(&ip)) != 0) {
    std::fprintf(stderr, "bench: initialisation failed\n");
    return 1;
  }

  DriverScanParams sp{};
  DriverReadParams rp{};
  std::vector<uint8_t> page;
  double preparing = 0;
  // A fresh page up to its first line, which prepares the page.
  auto setUpPage = [&] {
    KestEmptyFeeder();
    loadA4();
    sp = DriverScanParams{};
    sp.command = DRV_SCAN;
    sp.status = DRV_STATUS_PRESET;
    sp.resolution = 300;
    sp.pixelType = PIXEL_TYPE_RGB;
    sp.bitsPerSample = 8;
    sp.areaRight = A4_WIDTH;
    sp.areaBottom = A4_HEIGHT;
    scan(reinterpret_cast<DriverParams*>(&sp));
    page.assign(size_t(sp.pixelsPerLine) * 3 * sp.lineCount, 0);
    rp = DriverReadParams{};
    rp.command = DRV_READ;
    rp.status = DRV_STATUS_PRESET;
    rp.buffer = page.data();
    rp.linesRequested = 1;
    auto t = std::chrono::steady_clock::now();
    read(reinterpret_cast<DriverParams*>(&rp));
    preparing = benchMsSince(t);
    if (sp.status != DRV_STATUS_SCAN_READY || rp.status != DRV_STATUS_LINES_REMAIN) {
      std::fprintf(stderr, "bench: the page could not be set up\n");
      std::exit(1);
    }
  };

  std::vector<double> preparations;
  const BenchFigure viaExports = benchRuns(5, [&] {
    setUpPage();
    preparations.push_back(preparing);
    auto t = std::chrono::steady_clock::now();
    do {
      rp.status = DRV_STATUS_PRESET;
      rp.linesRequested = 64;
      read(reinterpret_cast<DriverParams*>(&rp));
    } while (rp.status == DRV_STATUS_LINES_REMAIN);
    return benchMsSince(t);
  });
  const size_t lineBytes = size_t(sp.pixelsPerLine) * 3, rest = sp.lineCount - 1u;
  size_t got = 0;
  const BenchFigure direct = benchRuns(5, [&] {
    setUpPage();
    got = 0;
    auto t = std::chrono::steady_clock::now();
    for (size_t line = 0; line < rest; line += 64) {
      const size_t n = std::min<size_t>(64, rest - line);
      got += KestDirectRead(page.data() + lineBytes * (1 + line), DWORD(n * lineBytes));
    }
    return benchMsSince(t);
  });
  std::sort(preparations.begin(), preparations.end());
  std::printf("driver: A4 colour page, 300 dpi, %u x %u; after the first line, %zu lines of %zu bytes (%zu read "
              "directly); 5 warm runs\n",
              sp.pixelsPerLine, sp.lineCount, rest, lineBytes, got);
  printFigure("read through the exports", viaExports);
  printFigure("the same bytes straight from the device", direct);
  printRatio("exports / straight read", viaExports, direct, 2.0);
  std::printf("  page preparation at the first read (calibration, three settling waits): min %.0f ms, median %.0f ms\n",
              preparations.front(), preparations[preparations.size() / 2]);
  return 0;
}
