// One A4 colour page at 300 dpi (2480 x 3508) taken by native transfer
// through the engine library's exports, against reading exactly the
// image's lines and width straight from the emulated scanner; several warm
// runs of each, with the driver's own settling time. The page's preparation
// at its first read (calibration with its three settling waits) lies
// inside every transfer; it is measured on its own and taken out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "DriverParams.h"
#include "EngineEntries.h"
#include "ScannerControl.h"

namespace {

const uint16_t A4_WIDTH = 8267, A4_HEIGHT = 11694;  // thousandths of an inch: 2480 x 3508 at 300 dpi

template <class Proc>
Proc entry(HMODULE m, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

bool loadA4() {
  const int w = A4_WIDTH * 300 / 1000, h = A4_HEIGHT * 300 / 1000;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(128 + (i % 97));
  KestEmptyFeeder();
  return KestLoadSheetPixels(rgb.data(), w, h, 300);
}

}  // namespace

int main() {
  char windir[MAX_PATH];
  GetWindowsDirectoryA(windir, MAX_PATH);
  const std::string kest = std::string(windir) + "\\twain_32\\kest";
  WritePrivateProfileStringA("Driver", nullptr, nullptr, (kest + "\\data\\kest32.ini").c_str());
  HMODULE engine = LoadLibraryA((kest + "\\vemoez32.dll").c_str());
  if (!engine) {
    std::fprintf(stderr, "bench: the engine library is not installed\n");
    return 1;
  }
  auto identity = entry<TW_IdentityMsgProc>(engine, "TW_IdentityMsg");
  auto getParameter = entry<TW_GetParameterProc>(engine, "TW_GetParameter");
  auto setParameter = entry<TW_SetParameterProc>(engine, "TW_SetParameter");
  auto setLayout = entry<TW_SetImageLayoutProc>(engine, "TW_SetImageLayout");
  auto interfaceMsg = entry<TW_InterfaceMsgProc>(engine, "TW_InterfaceMsg");
  auto imageXfer = entry<TW_ImageXferMsgProc>(engine, "TW_ImageXferMsg");
  KestReset();

  TW_IDENTITY source{};
  if (identity(&source, MSG_OPENDS, nullptr) != 0) {
    std::fprintf(stderr, "bench: the scanner session did not open\n");
    return 1;
  }
  TwainParamBlock* block = nullptr;
  getParameter(&block);
  block->pixelType = TWPT_RGB;
  setParameter(&block, ICAP_PIXELTYPE);
  block->resolution = 300;
  setParameter(&block, ICAP_XRESOLUTION);
  block->layoutFlags = 1;
  block->frameLeft = 0;
  block->frameTop = 0;
  block->frameRight = A4_WIDTH;
  block->frameBottom = A4_HEIGHT;
  setLayout(&block);

  size_t width = 0, lines = 0;
  const BenchFigure native = benchRuns(5, [&] {
    loadA4();
    TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
    if (!interfaceMsg(&ui, MSG_ENABLEDS)) {
      std::fprintf(stderr, "bench: the scan did not start\n");
      std::exit(1);
    }
    HGLOBAL dib = nullptr;
    DsEntryArgs args{};
    args.data = &dib;
    auto t = std::chrono::steady_clock::now();
    const TW_UINT16 rc = imageXfer(ENGINE_XFER_NATIVE, &args);
    const double ms = benchMsSince(t);
    if (rc != TWRC_XFERDONE || !dib) {
      std::fprintf(stderr, "bench: the native transfer failed (%u)\n", rc);
      std::exit(1);
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    width = header->biWidth;
    lines = header->biHeight;
    GlobalUnlock(dib);
    GlobalFree(dib);
    return ms;
  });
  identity(&source, MSG_CLOSEDS, nullptr);

  // The same page through the driver: its first read prepares the page
  // (timed on its own), the image's other lines are then read past it.
  HMODULE driver = LoadLibraryA((kest + "\\VEMOA4.dll").c_str());
  DriverInitParams ip{};
  ip.command = DRV_INIT;
  entry<TarvDrvProc>(driver, "TarvDrvInit")(reinterpret_cast<DriverParams*>(&ip));
  std::vector<uint8_t> buffer(width * 3 * 64);
  std::vector<double> preparations;
  size_t got = 0;
  const BenchFigure direct = benchRuns(5, [&] {
    loadA4();
    DriverScanParams sp{};
    sp.command = DRV_SCAN;
    sp.resolution = 300;
    sp.pixelType = PIXEL_TYPE_RGB;
    sp.bitsPerSample = 8;
    // The engine's own frame: its width cut to whole fortieths of an inch.
    sp.areaRight = uint16_t(width * 1000 / 300);
    sp.areaBottom = A4_HEIGHT;
    entry<TarvDrvProc>(driver, "TarvDrvScan")(reinterpret_cast<DriverParams*>(&sp));
    DriverReadParams rp{};
    rp.command = DRV_READ;
    rp.buffer = buffer.data();
    rp.linesRequested = 1;
    auto t = std::chrono::steady_clock::now();
    entry<TarvDrvProc>(driver, "TarvDrvReadImage")(reinterpret_cast<DriverParams*>(&rp));
    preparations.push_back(benchMsSince(t));
    t = std::chrono::steady_clock::now();
    got = 0;
    for (size_t done = 1; done < lines; done += 64) {
      const size_t n = std::min<size_t>(64, lines - done);
      got += KestDirectRead(buffer.data(), DWORD(n * width * 3));
    }
    return benchMsSince(t);
  });
  std::sort(preparations.begin(), preparations.end());
  const BenchFigure preparation{preparations.front(), preparations[preparations.size() / 2]};
  const BenchFigure nativeLines{native.min - preparation.min, native.median - preparation.median};
  std::printf("engine: A4 colour page, 300 dpi, %zu x %zu, native transfer through the exports; 5 warm runs\n", width,
              lines);
  printFigure("native transfer", native);
  printFigure("page preparation at the first read (three settling waits)", preparation);
  printFigure("native transfer without the page preparation", nativeLines);
  std::printf("  (straight read: the image's other %zu lines of %zu bytes, %zu bytes read)\n", lines - 1, width * 3,
              got);
  printFigure("the same lines straight from the device", direct);
  printRatio("native without preparation / straight read", nativeLines, direct, 2.0);
  return 0;
}
