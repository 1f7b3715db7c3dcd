// The five command objects, one per export.
#pragma once
#include <cstdint>

#include "DriverParams.h"

class ScannerDevice;

class InitCommand {
 public:
  virtual ~InitCommand() = default;
  LONG Execute(ScannerDevice& device, DriverInitParams& p);
};

class CapabilityCommand {
 public:
  virtual ~CapabilityCommand() = default;
  LONG Execute(DriverCapabParams& p);
};

class ScanCommand {
 public:
  virtual ~ScanCommand() = default;
  LONG Execute(ScannerDevice& device, DriverScanParams& p);
};

class ReadCommand {
 public:
  virtual ~ReadCommand() = default;
  LONG Execute(ScannerDevice& device, DriverReadParams& p);
  // Back to the start of a page: the next read prepares the hardware.
  void Reset(ScannerDevice& device);

  uint16_t lineCounter = 1;
  uint16_t phase = 0;

 private:
  void preparePage(ScannerDevice& device);
  void deliverLines(ScannerDevice& device, DriverReadParams& p, uint16_t n, uint16_t& kept);
};

class EndScanCommand {
 public:
  virtual ~EndScanCommand() = default;
};
