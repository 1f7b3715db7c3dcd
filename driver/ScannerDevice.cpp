#include "ScannerDevice.h"

#include "DriverSettings.h"

LONG ScannerDevice::Init(DriverInitParams& p) {
  DriverSettings::current = DriverSettings::load();
  auto fresh = std::make_unique<ScannerController>();
  fresh->StartUp();
  // The earlier controller goes only now, so the VxD stays open.
  controller = std::move(fresh);
  init.reset();
  capabilities.reset();
  scan.reset();
  read.reset();
  endScan.reset();
  if (controller->notOpened) return -1;
  init = std::make_unique<InitCommand>();
  capabilities = std::make_unique<CapabilityCommand>();
  scan = std::make_unique<ScanCommand>();
  read = std::make_unique<ReadCommand>();
  endScan = std::make_unique<EndScanCommand>();
  pageStart = true;
  // A page set up before this initialisation is gone with its controller.
  geometry = ScanGeometry{};
  return init->Execute(*this, p);
}
