// Speaking to the emulated scanner the way the driver does: through the
// installed KESTIO.VXD and the VxD request codes.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScannerControl.h"

namespace kesttest {

std::string kestFolder();  // "<Windows dir>\TWAIN_32\KEST\"

class ScannerPort {
 public:
  explicit ScannerPort(const char* file = "KESTIO.VXD");
  ~ScannerPort();
  ScannerPort(const ScannerPort&) = delete;
  ScannerPort& operator=(const ScannerPort&) = delete;

  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool link(uint32_t& linked);
  bool claimPort(uint32_t& result);

  bool tryRead(uint32_t reg, uint8_t& value);
  uint8_t read(uint32_t reg);
  bool write(uint32_t reg, uint8_t value);
  void setBits(uint32_t reg, uint8_t bits) { write(reg, read(reg) | bits); }
  void clearBits(uint32_t reg, uint8_t bits) { write(reg, read(reg) & ~bits); }
  uint32_t readBlock(uint32_t port, void* buffer, uint32_t count);
  uint32_t writeBlock(uint32_t port, const void* data, uint32_t count);

  // The driver's sequences.
  void selectChannels(uint8_t nibble) { write(64, (read(64) & 0xF0) | nibble); }
  void setVerticalMode(int mode) { write(66, (read(66) & 0xCF) | (mode << 4)); }
  void setExposure(int channel, uint16_t value);
  void setAllExposures(uint16_t value);
  void setFrontEnd(uint8_t index, uint8_t value);
  void setGainIndex(uint8_t gain);  // all three channels
  void lamp(bool on) { on ? setBits(67, 0x40) : clearBits(67, 0x40); }
  void stop() { clearBits(67, 0x03); }
  void setSteps(uint16_t steps);
  void feed(uint16_t steps);  // runs until 68 bit 2 reads 1
  void acquisitionStart() { setBits(75, 0x80); }
  void startScan(uint16_t steps);  // acquisition start, steps, go, run mode scan
  // Reference exposure on every channel, lamp and motor power on.
  void lightUp();
  // The driver's sheet positioning: feed 20 steps, then steps more.
  void positionSheet(uint16_t steps);
  // Lit, vertical mode 3, a scan move started and the short run drained.
  void startLines(uint8_t channels, uint16_t steps);
  void drain();
  bool waitLine();  // until 75 bit 0 reads 0; false when it never does
  std::vector<uint8_t> readLine(uint32_t bytes);
  // One measurement: scan move, drain, one line dropped, k lines averaged.
  std::vector<int> measure(uint16_t steps, int lines, bool lampOffAfterStart = false);
  void upload(uint32_t port, uint8_t accessBit, const std::vector<uint8_t>& table);
  void uploadLookup(uint8_t nibble, const std::vector<uint8_t>& table);
  void uploadMask(uint32_t start, uint32_t count, uint32_t every = 1);

 private:
  HANDLE handle_;
};

// The fixture: a device just switched on and a handle to it.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScannerPort port;
};

// Writes an RGB image as a PNG file with the imaging component.
void writePng(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
              uint32_t height, double dpi);
// Writes rows of the given pixel format (and palette, as 0xAARRGGBB) into a
// file of the container (PNG, BMP, TIFF, ...) with the imaging component;
// fails when the encoder would store another format than the one given.
void writePicture(const std::string& path, const GUID& container, const GUID& format,
                  const std::vector<uint8_t>& rows, uint32_t width, uint32_t height,
                  double dpi, const std::vector<uint32_t>& palette = {});
std::string tempPath(const char* name);
std::vector<uint8_t> solidSheet(uint32_t width, uint32_t height, uint8_t value);

}  // namespace kesttest
