/*
 * Turns register, block and link calls into VxdDeviceIoControl requests on a single handle, and
 * builds the scanning sequences from them. Nearly all state lives in the device's registers:
 * helpers read a register, change their own bits and write it back, so one helper's settings stay
 * in force for the next. A scan is started, drained of its short first run and then read line by
 * line, and the caller stops it. The fixture resets the device around each test, and the picture
 * helpers produce the files and pixels that tests load as sheets.
 */
#include "DeviceTestSupport.h"

#include <objbase.h>
#include <wincodec.h>

#include "VxdLink.h"
#include "VxdRequests.h"

namespace kesttest {

// Ends with a backslash, so callers append a file name directly.
std::string kestFolder() {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\TWAIN_32\\KEST\\";
}

ScannerPort::ScannerPort(const char* file) {
  std::string path = "\\\\.\\" + kestFolder() + file;
  handle_ = VxdCreateFileA(path.c_str(), 0, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
}

ScannerPort::~ScannerPort() {
  if (isOpen()) VxdCloseHandle(handle_);
}

// The return value tells whether the request succeeded. linked is set either way and is 0 if the
// record was left untouched.
bool ScannerPort::link(uint32_t& linked) {
  VxdLinkRecord record{};
  DWORD out = 0, returned = 0;
  BOOL ok = VxdDeviceIoControl(handle_, VXD_LINK, &record, sizeof record, &out, 4, &returned,
                               nullptr);
  linked = record.linked;
  return ok != FALSE;
}

bool ScannerPort::claimPort(uint32_t& result) {
  VxdPortRequest request{VXD_PORT_CLAIM, 0xDEAD};
  DWORD out = 0, returned = 0;
  BOOL ok = VxdDeviceIoControl(handle_, VXD_PORT, &request, sizeof request, &out, 4, &returned,
                               nullptr);
  result = request.portResult;
  return ok != FALSE;
}

bool ScannerPort::tryRead(uint32_t reg, uint8_t& value) {
  VxdRegisterRequest request{reg, &value};
  DWORD out = 0, returned = 0;
  return VxdDeviceIoControl(handle_, VXD_READ_REGISTER, &request, 4, &out, 4, &returned,
                            nullptr) != FALSE;
}

// A failed read also gives 0; use tryRead where the difference matters.
uint8_t ScannerPort::read(uint32_t reg) {
  uint8_t value = 0;
  return tryRead(reg, value) ? value : 0;
}

bool ScannerPort::write(uint32_t reg, uint8_t value) {
  // The request carries an address, so the byte is widened into a 32-bit slot whose upper bytes
  // are zero.
  uint32_t slot = value;
  VxdRegisterRequest request{reg, &slot};
  DWORD out = 0, returned = 0;
  return VxdDeviceIoControl(handle_, VXD_WRITE_REGISTER, &request, 4, &out, 4, &returned,
                            nullptr) != FALSE;
}

// Returns the byte count the driver reports, or 0 when the request fails, so a short read shows in
// the result.
uint32_t ScannerPort::readBlock(uint32_t port, void* buffer, uint32_t count) {
  VxdBlockRequest request{port, count, buffer};
  DWORD out = 0, returned = 0;
  if (!VxdDeviceIoControl(handle_, VXD_READ_BLOCK, &request, 4, &out, 4, &returned, nullptr))
    return 0;
  return out;
}

uint32_t ScannerPort::writeBlock(uint32_t port, const void* data, uint32_t count) {
  VxdBlockRequest request{port, count, const_cast<void*>(data)};
  DWORD out = 0, returned = 0;
  if (!VxdDeviceIoControl(handle_, VXD_WRITE_BLOCK, &request, 4, &out, 4, &returned, nullptr))
    return 0;
  return out;
}

void ScannerPort::setExposure(int channel, uint16_t value) {
  write(84 + 2 * (channel - 1), value & 0xFF);
  write(85 + 2 * (channel - 1), value >> 8);
}

void ScannerPort::setAllExposures(uint16_t value) {
  for (int c = 1; c <= 3; ++c) setExposure(c, value);
}

// The index goes into bits 2 to 7 of register 80 with bits 0 and 1 kept (index 5 is written as
// 20). It must be set before 145, which takes the value for that index.
void ScannerPort::setFrontEnd(uint8_t index, uint8_t value) {
  write(80, (read(80) & 0x03) | (index << 2));
  write(145, value);
}

void ScannerPort::setGainIndex(uint8_t gain) {
  // Index 0 picks the channel that the next two writes apply to, so it has to come first in each
  // round.
  for (uint8_t select : {0, 64, 128}) {
    setFrontEnd(0, select);
    setFrontEnd(5, 0);
    setFrontEnd(2, gain);
  }
}

// Ends any running move before the count changes; callers set the run bits again afterwards.
void ScannerPort::setSteps(uint16_t steps) {
  stop();
  setBits(68, 0x80);
  write(69, steps & 0xFF);
  write(70, steps >> 8);
}

void ScannerPort::feed(uint16_t steps) {
  stop();
  setBits(67, 0x10);
  setBits(68, 0x01);
  setSteps(steps);
  // The low two bits of 67 choose the move: 1 feeds, 2 scans.
  write(67, (read(67) & 0xFC) | 0x11);
  // Gives up quietly after 100 looks, so a feed that never finishes does not hang the test.
  for (int i = 0; i < 100 && !(read(68) & 0x04); ++i) {
  }
}

void ScannerPort::startScan(uint16_t steps) {
  acquisitionStart();
  setSteps(steps);
  write(67, (read(67) & 0xFC) | 0x12);
}

void ScannerPort::lightUp() {
  setAllExposures(3600);
  lamp(true);
  setBits(67, 0x10);
}

void ScannerPort::positionSheet(uint16_t steps) {
  setBits(67, 0x10);
  feed(20);
  feed(steps);
}

void ScannerPort::startLines(uint8_t channels, uint16_t steps) {
  lightUp();
  selectChannels(channels);
  setVerticalMode(3);
  startScan(steps);
  drain();
}

// Swallows the short run at the start of a stream, byte by byte, until 75 bit 0 reads 1. That last
// look uses up the gap, so waitLine can find the next line ready. The loop has no limit of its
// own.
void ScannerPort::drain() {
  uint8_t byte;
  while (!(read(75) & 0x01)) readBlock(138, &byte, 1);
}

bool ScannerPort::waitLine() {
  for (int i = 0; i < 100; ++i)
    if (!(read(75) & 0x01)) return true;
  return false;
}

std::vector<uint8_t> ScannerPort::readLine(uint32_t bytes) {
  std::vector<uint8_t> line(bytes);
  EXPECT_TRUE(waitLine());
  // The line shrinks to what arrived; callers check its size before indexing.
  line.resize(readBlock(138, line.data(), bytes));
  return line;
}

// Follows startScan, but can switch the lamp off between acquisition start and the move. lines
// must be above zero and, with the dropped line, fit into steps. Averages round down, and the move
// is left running for the caller to stop.
std::vector<int> ScannerPort::measure(uint16_t steps, int lines, bool lampOffAfterStart) {
  const uint32_t bytes = 7650;
  acquisitionStart();
  if (lampOffAfterStart) lamp(false);
  setSteps(steps);
  write(67, (read(67) & 0xFC) | 0x12);
  drain();
  EXPECT_TRUE(waitLine());
  std::vector<uint8_t> line(bytes);
  // Dropped because the first line may have been clocked out while the lamp was still on.
  readBlock(138, line.data(), bytes);
  std::vector<int> sum(bytes);
  for (int k = 0; k < lines; ++k) {
    EXPECT_EQ(bytes, readBlock(138, line.data(), bytes));
    for (uint32_t i = 0; i < bytes; ++i) sum[i] += line[i];
  }
  for (int& v : sum) v /= lines;
  return sum;
}

void ScannerPort::upload(uint32_t port, uint8_t accessBit, const std::vector<uint8_t>& table) {
  setBits(73, accessBit);
  EXPECT_EQ(table.size(), writeBlock(port, table.data(), static_cast<uint32_t>(table.size())));
}

// Leaves the nibble selected, so select the scanning channels again afterwards.
void ScannerPort::uploadLookup(uint8_t nibble, const std::vector<uint8_t>& table) {
  selectChannels(nibble);
  upload(133, 0x04, table);
}

void ScannerPort::uploadMask(uint32_t start, uint32_t count, uint32_t every) {
  std::vector<uint8_t> mask(2550, 0);
  // Stops at the count or at the sensor's end, whichever comes first: start 100, every 3 and count
  // 800 ends at pixel 2497.
  for (uint32_t p = start, n = 0; p < 2550 && n < count; p += every, ++n) mask[p] = 1;
  upload(137, 0x10, mask);
}

void DeviceTest::SetUp() {
  // The port member is already open at this point, so the reset happens under a live handle.
  KestReset();
  ASSERT_TRUE(port.isOpen()) << "KESTIO.VXD is not installed in " << kestFolder();
}

void DeviceTest::TearDown() { KestReset(); }

void writePng(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
              uint32_t height, double dpi) {
  std::vector<uint8_t> bgr(rgb);
  // The 24-bit format used here stores blue first, so red and blue change places.
  for (size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  writePicture(path, GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, bgr, width, height,
               dpi);
}

void writePicture(const std::string& path, const GUID& container, const GUID& format,
                  const std::vector<uint8_t>& rows, uint32_t width, uint32_t height, double dpi,
                  const std::vector<uint32_t>& palette) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* factory = nullptr;
  ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                            CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                            reinterpret_cast<void**>(&factory)));
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IWICPalette* colours = nullptr;
  std::wstring wide(path.begin(), path.end());
  WICPixelFormatGUID stored = format;
  HRESULT hr = factory->CreateStream(&stream);
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE);
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(container, nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
  if (SUCCEEDED(hr)) hr = frame->SetResolution(dpi, dpi);
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&stored);
  // SetPixelFormat may substitute the nearest format the encoder supports; without this check a
  // test would silently exercise the wrong one.
  if (SUCCEEDED(hr) && stored != format) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  if (SUCCEEDED(hr) && !palette.empty()) {
    std::vector<WICColor> entries(palette.begin(), palette.end());
    hr = factory->CreatePalette(&colours);
    if (SUCCEEDED(hr))
      hr = colours->InitializeCustom(entries.data(), static_cast<UINT>(entries.size()));
    if (SUCCEEDED(hr)) hr = frame->SetPalette(colours);
  }
  if (SUCCEEDED(hr))
    hr = frame->WritePixels(height, static_cast<UINT>(rows.size() / height),
                            static_cast<UINT>(rows.size()), const_cast<uint8_t*>(rows.data()));
  // The frame must be committed before the encoder, or the file is not completed.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (colours) colours->Release();
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  factory->Release();
  // Asserted last because a failing assertion returns at once and would skip the releases above.
  ASSERT_HRESULT_SUCCEEDED(hr) << "writing " << path;
}

std::string tempPath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  char unique[32];
  // The process id keeps parallel test runs apart; within one process the same name gives the same
  // path.
  std::snprintf(unique, sizeof unique, "kestio-%lu-", GetCurrentProcessId());
  return std::string(folder) + unique + name;
}

std::vector<uint8_t> solidSheet(uint32_t width, uint32_t height, uint8_t value) {
  return std::vector<uint8_t>(size_t(width) * height * 3, value);
}

}  // namespace kesttest
