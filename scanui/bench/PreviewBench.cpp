// The preview's refresh of an A4 colour prescan (at the fit resolution and
// at 100 dpi) against one plain copy of its bytes, and one step of a frame
// drag against a full refresh; a Brightness/Contrast step's refresh of the
// 100-dpi prescan against the same copy. Prints the ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "IniSettings.h"
#include "JobList.h"
#include "PreviewWnd.h"
#include "ScannerLimits.h"
#include "ToneTables.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

template <class F>
double timeOf(int rounds, F f) {
  const auto t = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  return msSince(t) / rounds;
}

// Gives the preview an A4 colour image at dpi.
void attach(CPreviewWnd& preview, int dpi) {
  const int width = 8270 * dpi / 1000, height = 11690 * dpi / 1000;
  const SIZE_T bytes = SIZE_T(width) * height * 3;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  auto* p = static_cast<uint8_t*>(::GlobalLock(block));
  for (SIZE_T i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(i * 31);
  ::GlobalUnlock(block);
  preview.FreeImages();
  preview.prescanImage = block;
  preview.fullPage.area = RECT{0, 0, 8269, 11689};
  scanRecord.pixelsPerLine = static_cast<uint16_t>(width);
  scanRecord.lineCount = static_cast<uint16_t>(height);
  scanRecord.pixelType = PIXEL_TYPE_RGB;
  scanRecord.resolution = static_cast<uint16_t>(dpi);
  scanRecord.bitsPerSample = 8;
  preview.SetZoomValue(1);
  preview.SetImage(block, scanRecord);
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "preview_bench";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  theIniSettings = CIniSettings((folder + "\\kest32.ini").c_str());
  theIniSettings.SetWorkPath((folder + "\\").c_str());
  ScanSettings settings{};
  SetDefaultSettings(&settings);
  settings.imageType = IMAGE_TYPE_COLOUR;
  settings.pixelType = PIXEL_TYPE_RGB;
  settings.bitsPerSample = 8;
  settings.resolution = 300;
  settings.brightness[0] = 20;
  currentSettings = &settings;
  SetDeviceType(5);
  capabilityRecord.maxWidth = 8500;
  capabilityRecord.maxLength = 11700;
  SetScannerMaximum(8500, 11700);
  if (!AllocToneTables()) {
    std::fprintf(stderr, "bench: no tone tables\n");
    return 1;
  }

  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), "preview bench",
                WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr);
  CPreviewWnd preview(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
  if (!host.m_hWnd || !preview.Create(&host, 0, 0, 177, 256)) {
    std::fprintf(stderr, "bench: no window\n");
    return 1;
  }

  double fullRefresh = 0;
  for (int dpi : {int(preview.GetFitResolution()), 100}) {
    attach(preview, dpi);
    const SIZE size = preview.ImageSize();
    std::vector<uint8_t> from(size_t(size.cx) * size.cy * 3, 7), to(from.size());
    const double copy = timeOf(20, [&] { std::memcpy(to.data(), from.data(), from.size()); });
    const double refresh = timeOf(5, [&] { preview.Refresh(FALSE); });
    std::printf("preview refresh of an A4 colour prescan at %d dpi (%ldx%ld): %.3f ms, plain copy %.3f ms, ratio %.1f\n",
                dpi, size.cx, size.cy, refresh, copy, copy > 0 ? refresh / copy : 0.0);
    if (dpi != 100) fullRefresh = refresh;
  }

  // A Brightness/Contrast step: the value moves by one and the preview is
  // rendered again from the stored 100-dpi prescan through new tone tables.
  // Goal: 150 plain copies of the page, a small part of the 300-ms repeat
  // of a held step button. (At the fit resolution the page is too small
  // for a copy of it to be a measure.)
  {
    const int dpi = 100;
    attach(preview, dpi);
    const SIZE size = preview.ImageSize();
    std::vector<uint8_t> from(size_t(size.cx) * size.cy * 3, 7), to(from.size());
    const BenchFigure copy = benchRuns(15, [&] {
      const auto t = std::chrono::steady_clock::now();
      std::memcpy(to.data(), from.data(), from.size());
      return benchMsSince(t);
    });
    int step = 0;
    const BenchFigure bc = benchRuns(9, [&] {
      settings.brightness[0] = static_cast<int16_t>(20 + ++step % 2);
      const auto t = std::chrono::steady_clock::now();
      preview.Refresh(FALSE);
      return benchMsSince(t);
    });
    char what[96];
    std::snprintf(what, sizeof what, "brightness step's refresh, A4 prescan at %d dpi", dpi);
    printFigure(what, bc);
    std::snprintf(what, sizeof what, "plain copy of its %ldx%ld pixels", size.cx, size.cy);
    printFigure(what, copy);
    printRatio("brightness step refresh / plain copy", bc, copy, 150.0);
  }

  attach(preview, preview.GetFitResolution());
  preview.SetTool(PREVIEW_TOOL_FRAME);
  HWND w = preview.m_hWnd;
  const RECT r = preview.imageRect;
  const int x0 = r.left + 10, y0 = r.top + 10;
  ::SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x0, y0));
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
  int step = 0;
  const double move = timeOf(200, [&] {
    ++step;
    ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + 40 + step % 50, y0 + 60 + step % 70));
  });
  ::SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x0 + 40, y0 + 60));
  std::printf("frame drag step %.3f ms against a full refresh %.3f ms: ratio %.3f\n", move, fullRefresh,
              fullRefresh > 0 ? move / fullRefresh : 0.0);
  preview.FreeImages();
  return 0;
}
