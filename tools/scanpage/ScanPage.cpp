// Scans one page through the driver library's five exports and writes the
// delivered lines to a BMP file: the package's driver road, end to end.
//   scanpage <output.bmp> [dpi] [colour|grey]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DriverParams.h"

namespace {

// Holds the library handle and the five entry points taken from it. The pointers other than module
// have no value until load() gets as far as the lookups, so none may be called unless load()
// returned true.
struct Driver {
  HMODULE module = nullptr;
  TarvDrvProc init, capab, scan, read, endScan;

  bool load() {
    char windir[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windir, MAX_PATH);
    // When the buffer is too small, GetWindowsDirectoryA returns the size it would need and writes
    // no usable path, so a result of MAX_PATH or more is refused just like 0.
    if (n == 0 || n >= MAX_PATH) return false;
    std::string path = std::string(windir) + "\\TWAIN_32\\kest\\VEMOA4.dll";
    module = LoadLibraryA(path.c_str());
    if (!module) {
      std::fprintf(stderr, "scanpage: cannot load %s (error %lu)\n", path.c_str(), GetLastError());
      return false;
    }
    // All five are looked up before the results are tested, so a library lacking several gets a
    // message for each.
    init = entry("TarvDrvInit");
    capab = entry("TarvDrvCapab");
    scan = entry("TarvDrvScan");
    read = entry("TarvDrvReadImage");
    endScan = entry("TarvDrvEndScan");
    return init && capab && scan && read && endScan;
  }

  TarvDrvProc entry(const char* name) {
    auto proc = reinterpret_cast<TarvDrvProc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!proc) std::fprintf(stderr, "scanpage: the driver has no entry %s\n", name);
    return proc;
  }
};

// Expects lines top-down and tightly packed, width times channels bytes each with no padding, and
// stores them bottom-up with padding. In grey mode a 256-entry palette goes between the headers
// and the pixels.
bool writeBmp(const char* path, const std::vector<uint8_t>& lines, int width, int height, bool colour) {
  const int channels = colour ? 3 : 1;
  // BMP rows end on a 4-byte boundary. Ten colour pixels take 30 bytes, and (30 + 3) & ~3 gives
  // 32; ten grey ones take 12.
  const int stride = (width * channels + 3) & ~3;
  const int paletteBytes = colour ? 0 : 256 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  // With 14 and 40 header bytes the pixels start at 54 in colour, and at 54 + 1024 = 1078 in grey.
  file.bfOffBits = sizeof file + sizeof info + paletteBytes;
  file.bfSize = file.bfOffBits + stride * height;
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // bottom-up
  info.biPlanes = 1;
  info.biBitCount = static_cast<WORD>(8 * channels);
  info.biCompression = BI_RGB;
  info.biSizeImage = stride * height;
  info.biXPelsPerMeter = info.biYPelsPerMeter = 0;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  // Palette entry i is the grey of level i, so a sample serves as its own index. In colour the
  // count is 0 and nothing is written.
  for (int i = 0; i < paletteBytes / 4; ++i) {
    const uint8_t entry[4] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    std::fwrite(entry, 4, 1, f);
  }
  // The loop below fills only the pixel bytes, so the padding at the end keeps these zeros in each
  // row.
  std::vector<uint8_t> row(stride, 0);
  const size_t lineBytes = size_t(width) * channels;
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* src = lines.data() + size_t(y) * lineBytes;
    for (int x = 0; x < width; ++x) {
      if (colour) {  // the scanner delivers R, G, B; a BMP stores B, G, R
        row[3 * x] = src[3 * x + 2];
        row[3 * x + 1] = src[3 * x + 1];
        row[3 * x + 2] = src[3 * x];
      } else {
        row[x] = src[x];
      }
    }
    std::fwrite(row.data(), stride, 1, f);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scanpage <output.bmp> [dpi] [colour|grey]\n");
    return 2;
  }
  const char* output = argv[1];
  const uint16_t dpi = static_cast<uint16_t>(argc > 2 ? std::atoi(argv[2]) : 150);
  // Only the exact word "grey" turns colour off; a missing or misspelt argument scans in colour.
  const bool colour = !(argc > 3 && std::strcmp(argv[3], "grey") == 0);

  Driver driver;
  if (!driver.load()) return 1;

  DriverInitParams init{};
  init.command = DRV_INIT;
  init.status = DRV_STATUS_PRESET;
  init.initValue = 0xD000;
  // Failure shows in two ways: a return value of -1, and a negative status left in the block,
  // which is tested separately below.
  if (driver.init(reinterpret_cast<DriverParams*>(&init)) == -1) {
    std::fprintf(stderr, "scanpage: Scanner not ready! (the I/O VxD cannot be opened)\n");
    return 1;
  }
  if (init.status < 0) {
    std::fprintf(stderr, "scanpage: the scanner failed to initialise (status %d)\n", init.status);
    return 1;
  }
  DriverCapabParams capab{};
  capab.command = DRV_CAPABILITIES;
  capab.status = DRV_STATUS_PRESET;
  // This has to come before the scan request, which takes its right edge from the maxWidth found
  // here.
  driver.capab(reinterpret_cast<DriverParams*>(&capab));

  DriverScanParams scan{};
  scan.command = DRV_SCAN;
  scan.status = DRV_STATUS_PRESET;
  scan.resolution = dpi;
  scan.pixelType = colour ? PIXEL_TYPE_RGB : 1;
  scan.bitsPerSample = 8;
  scan.areaRight = capab.maxWidth;
  scan.areaBottom = 11000;
  driver.scan(reinterpret_cast<DriverParams*>(&scan));
  if (scan.status != DRV_STATUS_SCAN_READY) {
    std::fprintf(stderr, "scanpage: the scan could not start (status %d%s)\n", scan.status,
                 scan.status == -28 ? ": no sheet in the feeder" : "");
    DriverEndScanParams end{DRV_END_SCAN, DRV_STATUS_PRESET};
    driver.endScan(reinterpret_cast<DriverParams*>(&end));
    return 1;
  }
  // The page is sized by what the block holds after the scan call, not by the area asked for.
  const int width = scan.pixelsPerLine;
  const int height = scan.lineCount;
  const size_t lineBytes = size_t(width) * (colour ? 3 : 1);
  std::vector<uint8_t> image(lineBytes * height);
  DriverReadParams read{};
  int got = 0;
  do {
    read.command = DRV_READ;
    read.status = DRV_STATUS_PRESET;
    // Each read continues behind the lines already held: with 900-byte lines and 64 delivered, the
    // next one starts at byte 57600. The status is set anew as well, because the loop's end is
    // decided by what the call leaves there.
    read.buffer = image.data() + lineBytes * got;
    read.linesRequested = 64;
    driver.read(reinterpret_cast<DriverParams*>(&read));
    if (read.status < 0) {
      std::fprintf(stderr, "scanpage: reading failed after %d lines (status %d)\n", got, read.status);
      break;
    }
    got += read.linesDelivered;
  } while (read.status == DRV_STATUS_LINES_REMAIN);
  // Reached after a read error too, since that only breaks out of the loop; the scan is ended
  // before the line count is judged.
  DriverEndScanParams end{DRV_END_SCAN, DRV_STATUS_PRESET};
  driver.endScan(reinterpret_cast<DriverParams*>(&end));
  // A page with fewer or more lines than announced is not written at all.
  if (got != height) return 1;
  if (!writeBmp(output, image, width, height, colour)) {
    std::fprintf(stderr, "scanpage: cannot write %s\n", output);
    return 1;
  }
  std::printf("%s\n", output);
  return 0;
}
