// One A4 colour page at 300 dpi taken by native transfer through the engine
// library's exports, against reading the same lines straight from the
// emulated scanner. Prints the ratio. The transfer's time includes the
// page's calibration at its first read (three 500 ms settling waits).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DriverParams.h"
#include "EngineEntries.h"
#include "ScannerControl.h"

namespace {

const uint16_t A4_WIDTH = 8267, A4_HEIGHT = 11693;  // thousandths of an inch

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

template <class Proc>
Proc entry(HMODULE m, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(m, name)));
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
  HMODULE engine = LoadLibraryA((std::string(windir) + "\\twain_32\\kest\\vemoez32.dll").c_str());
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
  if (!loadA4()) return 1;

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

  TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
  if (!interfaceMsg(&ui, MSG_ENABLEDS)) {
    std::fprintf(stderr, "bench: the scan did not start\n");
    return 1;
  }
  HGLOBAL dib = nullptr;
  DsEntryArgs args{};
  args.data = &dib;
  auto t = std::chrono::steady_clock::now();
  const TW_UINT16 rc = imageXfer(ENGINE_XFER_NATIVE, &args);
  const double native = msSince(t);
  if (rc != TWRC_XFERDONE || !dib) {
    std::fprintf(stderr, "bench: the native transfer failed (%u)\n", rc);
    return 1;
  }
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  const size_t width = header->biWidth, lines = header->biHeight;
  GlobalUnlock(dib);
  GlobalFree(dib);
  identity(&source, MSG_CLOSEDS, nullptr);

  // The same lines straight from the device: the driver sets the page up
  // and delivers its first line, the rest is read past it.
  KestReset();
  loadA4();
  HMODULE driver = LoadLibraryA((std::string(windir) + "\\twain_32\\kest\\VEMOA4.dll").c_str());
  DriverInitParams ip{};
  ip.command = DRV_INIT;
  entry<TarvDrvProc>(driver, "TarvDrvInit")(reinterpret_cast<DriverParams*>(&ip));
  DriverScanParams sp{};
  sp.command = DRV_SCAN;
  sp.resolution = 300;
  sp.pixelType = PIXEL_TYPE_RGB;
  sp.bitsPerSample = 8;
  sp.areaRight = A4_WIDTH;
  sp.areaBottom = A4_HEIGHT;
  entry<TarvDrvProc>(driver, "TarvDrvScan")(reinterpret_cast<DriverParams*>(&sp));
  std::vector<uint8_t> line(size_t(sp.pixelsPerLine) * 3 * 64);
  DriverReadParams rp{};
  rp.command = DRV_READ;
  rp.buffer = line.data();
  rp.linesRequested = 1;
  entry<TarvDrvProc>(driver, "TarvDrvReadImage")(reinterpret_cast<DriverParams*>(&rp));
  t = std::chrono::steady_clock::now();
  size_t got = 0;
  for (size_t done = 0; done < lines; done += 64) {
    const size_t n = std::min<size_t>(64, lines - done);
    got += KestDirectRead(line.data(), DWORD(n * sp.pixelsPerLine * 3));
  }
  const double direct = msSince(t);
  std::printf("engine: A4 colour page, 300 dpi, %zu x %zu: native transfer %.0f ms (of it 1500 ms calibration waits), "
              "straight from the device %.1f ms (%zu bytes), ratio %.1f (without the waits %.1f)\n",
              width, lines, native, direct, got, native / direct, (native - 1500) / direct);
  return 0;
}
