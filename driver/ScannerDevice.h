// The one driver object of the process: the controller, the command
// objects and the state carried from one export call to the next.
#pragma once
#include <memory>

#include "DriverCommands.h"
#include "ScanGeometry.h"
#include "ScannerController.h"

class ScannerDevice {
 public:
  virtual ~ScannerDevice() = default;

  LONG Init(DriverInitParams& p);
  bool Initialised() const { return read != nullptr; }

  std::unique_ptr<ScannerController> controller;
  std::unique_ptr<InitCommand> init;
  std::unique_ptr<CapabilityCommand> capabilities;
  std::unique_ptr<ScanCommand> scan;
  std::unique_ptr<ReadCommand> read;
  std::unique_ptr<EndScanCommand> endScan;

  bool pageStart = false;
  ScanGeometry geometry;
};
