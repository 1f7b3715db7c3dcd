// Requests a second that the emulated scanner serves through its VxD entry:
// register reads, the cheapest request, as the driver makes them. Takes the
// device module from the kest folder, or from the path given.
#include <windows.h>

#include <cstdio>
#include <string>

#include "BenchFigures.h"
#include "DeviceModule.h"
#include "VxdRequests.h"

int main(int argc, char** argv) {
  char windir[MAX_PATH];
  GetWindowsDirectoryA(windir, MAX_PATH);
  const std::string path = argc > 1 ? argv[1] : std::string(windir) + "\\twain_32\\kest\\KESTIO.VXD";
  HMODULE module = LoadLibraryA(path.c_str());
  auto open = reinterpret_cast<VxdOpenProc>(reinterpret_cast<void*>(GetProcAddress(module, VXD_OPEN_EXPORT)));
  auto io = reinterpret_cast<VxdIoControlProc>(reinterpret_cast<void*>(GetProcAddress(module, VXD_IOCONTROL_EXPORT)));
  auto close = reinterpret_cast<VxdCloseProc>(reinterpret_cast<void*>(GetProcAddress(module, VXD_CLOSE_EXPORT)));
  void* device = open && io && close ? open(path.c_str()) : nullptr;
  if (!device) {
    std::fprintf(stderr, "bench: the device module does not open: %s\n", path.c_str());
    return 1;
  }
  const int requests = 20000;
  const BenchFigure figure = benchRuns(5, [&] {
    uint8_t value = 0;
    VxdRegisterRequest request{64, &value};
    DWORD out = 0, returned = 0;
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < requests; ++i) io(device, VXD_READ_REGISTER, &request, 4, &out, 4, &returned);
    return benchMsSince(t);
  });
  close(device);
  std::printf("emulated scanner: %d register reads through the VxD entry; 5 warm runs\n", requests);
  printFigure("all requests", figure);
  std::printf("  requests a second: %.0f (best run), %.0f (median run)\n", requests / figure.min * 1000,
              requests / figure.median * 1000);
  return 0;
}
