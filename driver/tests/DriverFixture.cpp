/*
 * Loads the installed driver library afresh for each test and passes records to its exports,
 * looked up by name. The settings file is written before the library is loaded and its section is
 * removed after the library is freed. The helpers fill a record and hand it to one shared call,
 * which presets the status, so a status read afterwards is not left from an earlier call. A page
 * is read by repeating that call until the status no longer says lines remain.
 */
#include "DriverFixture.h"

std::string kestFolder() {
  char windir[MAX_PATH];
  GetWindowsDirectoryA(windir, MAX_PATH);
  return std::string(windir) + "\\twain_32\\kest";
}

void setDriverTimeouts(int deviceMs, int paperMs) {
  const std::string data = kestFolder() + "\\data";
  // The result is ignored because the folder may already exist.
  CreateDirectoryA(data.c_str(), nullptr);
  const std::string ini = data + "\\kest32.ini";
  WritePrivateProfileStringA("Driver", "Device Timeout", std::to_string(deviceMs).c_str(), ini.c_str());
  WritePrivateProfileStringA("Driver", "Paper Timeout", std::to_string(paperMs).c_str(), ini.c_str());
  // The emulated lamp needs no time to settle.
  WritePrivateProfileStringA("Driver", "Settle Time", "0", ini.c_str());
}

void DriverTest::SetUp() {
  KestReset();
  setDriverTimeouts(3000, 500);
  driver = LoadLibraryA((kestFolder() + "\\VEMOA4.dll").c_str());
  ASSERT_NE(driver, nullptr);
}

void DriverTest::TearDown() {
  // The handle is null when a test has freed the library itself or the load failed.
  if (driver) FreeLibrary(driver);
  // Later users of the installed settings get the driver's own waits.
  WritePrivateProfileStringA("Driver", nullptr, nullptr, (kestFolder() + "\\data\\kest32.ini").c_str());
}

LONG DriverTest::call(const char* entry, void* record) {
  auto proc = reinterpret_cast<TarvDrvProc>(reinterpret_cast<void*>(GetProcAddress(driver, entry)));
  if (!proc) {
    ADD_FAILURE() << "no export " << entry;
    return 0;
  }
  // The status is written through the common header, so every record passed here must begin with
  // the DriverParams fields.
  reinterpret_cast<DriverParams*>(record)->status = DRV_STATUS_PRESET;
  return proc(reinterpret_cast<DriverParams*>(record));
}

LONG DriverTest::init() {
  initRecord = DriverInitParams{};
  initRecord.command = DRV_INIT;
  initRecord.initValue = 0xD000;
  return call("TarvDrvInit", &initRecord);
}

DriverCapabParams DriverTest::capabilities() {
  DriverCapabParams p{};
  p.command = DRV_CAPABILITIES;
  call("TarvDrvCapab", &p);
  return p;
}

DriverScanParams DriverTest::scan(uint16_t dpi, bool colour, uint16_t left, uint16_t top, uint16_t right,
                                  uint16_t bottom, uint16_t material) {
  DriverScanParams p{};
  p.command = DRV_SCAN;
  p.resolution = dpi;
  p.pixelType = colour ? PIXEL_TYPE_RGB : 1;
  p.bitsPerSample = 8;
  p.material = material;
  p.areaLeft = left;
  p.areaTop = top;
  p.areaRight = right;
  p.areaBottom = bottom;
  call("TarvDrvScan", &p);
  return p;
}

std::vector<uint8_t> DriverTest::readPage(const DriverScanParams& s, uint16_t perCall, int16_t* lastStatus) {
  const size_t lineBytes = size_t(s.pixelsPerLine) * channelsOf(s.pixelType);
  // The spare line keeps the buffer pointer inside the vector even if another call follows the
  // last line.
  std::vector<uint8_t> page(lineBytes * s.lineCount + lineBytes);
  size_t lines = 0;
  DriverReadParams r{};
  do {
    r.command = DRV_READ;
    r.buffer = page.data() + lines * lineBytes;
    r.linesRequested = perCall;
    call("TarvDrvReadImage", &r);
    lines += r.linesDelivered;
  } while (r.status == DRV_STATUS_LINES_REMAIN);
  if (lastStatus) *lastStatus = r.status;
  // Cut to the lines delivered, so the size shows a page that ended early.
  page.resize(lines * lineBytes);
  return page;
}

void DriverTest::endScan() {
  DriverEndScanParams p{DRV_END_SCAN, DRV_STATUS_PRESET};
  call("TarvDrvEndScan", &p);
}
