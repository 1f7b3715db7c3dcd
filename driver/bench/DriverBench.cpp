// One A4 grey page at 300 dpi read through the driver's exports, against
// the same bytes read straight from the emulated scanner. Prints ratios.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DriverParams.h"
#include "ScannerControl.h"

namespace {

const uint16_t A4_WIDTH = 8267, A4_HEIGHT = 11693;  // thousandths of an inch

TarvDrvProc entry(HMODULE m, const char* name) {
  return reinterpret_cast<TarvDrvProc>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

bool loadWhiteA4() {
  const int w = A4_WIDTH * 300 / 1000, h = A4_HEIGHT * 300 / 1000;
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 240);
  return KestLoadSheetPixels(rgb.data(), w, h, 300);
}

}  // namespace

int main() {
  char windir[MAX_PATH];
  GetWindowsDirectoryA(windir, MAX_PATH);
  HMODULE driver = LoadLibraryA((std::string(windir) + "\\twain_32\\kest\\VEMOA4.dll").c_str());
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
  auto setUpPage = [&](DriverScanParams& sp, std::vector<uint8_t>& page, DriverReadParams& rp) {
    loadWhiteA4();
    sp = DriverScanParams{};
    sp.command = DRV_SCAN;
    sp.status = DRV_STATUS_PRESET;
    sp.resolution = 300;
    sp.pixelType = 1;
    sp.bitsPerSample = 8;
    sp.areaRight = A4_WIDTH;
    sp.areaBottom = A4_HEIGHT;
    scan(reinterpret_cast<DriverParams*>(&sp));
    page.assign(size_t(sp.pixelsPerLine) * sp.lineCount, 0);
    // The first line prepares the page (calibration, positioning); the
    // timing starts after it.
    rp = DriverReadParams{};
    rp.command = DRV_READ;
    rp.status = DRV_STATUS_PRESET;
    rp.buffer = page.data();
    rp.linesRequested = 1;
    read(reinterpret_cast<DriverParams*>(&rp));
    return sp.status == DRV_STATUS_SCAN_READY && rp.status == DRV_STATUS_LINES_REMAIN;
  };

  DriverScanParams sp;
  DriverReadParams rp;
  std::vector<uint8_t> page;
  if (!setUpPage(sp, page, rp)) {
    std::fprintf(stderr, "bench: the page could not be set up\n");
    return 1;
  }
  const size_t lineBytes = sp.pixelsPerLine;
  const size_t rest = sp.lineCount - 1;
  auto t = std::chrono::steady_clock::now();
  do {
    rp.status = DRV_STATUS_PRESET;
    rp.linesRequested = 64;
    read(reinterpret_cast<DriverParams*>(&rp));
  } while (rp.status == DRV_STATUS_LINES_REMAIN);
  const double viaExports = msSince(t);

  if (!setUpPage(sp, page, rp)) return 1;
  t = std::chrono::steady_clock::now();
  size_t got = 0;
  for (size_t line = 0; line < rest; line += 64) {
    const size_t n = std::min<size_t>(64, rest - line);
    got += KestDirectRead(page.data() + lineBytes * (1 + line), DWORD(n * lineBytes));
  }
  const double direct = msSince(t);

  std::printf("driver: A4 grey page, 300 dpi, %zu lines of %zu bytes (%zu read directly)\n", rest, lineBytes, got);
  std::printf("driver: through the exports %.1f ms, straight from the device %.1f ms, ratio %.2f\n", viaExports,
              direct, viaExports / direct);
  return 0;
}
