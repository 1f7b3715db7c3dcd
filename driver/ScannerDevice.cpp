#include "ScannerDevice.h"

#include <optional>

#include "DriverError.h"
#include "DriverSettings.h"

LONG ScannerDevice::Init(DriverInitParams& p) {
  DriverSettings::current = DriverSettings::load();
  auto fresh = std::make_unique<ScannerController>();
  // A device that stops answering during the start-up ends it at the first
  // wait that runs out; the initialisation then reports that, and a later
  // scan finds out for itself whether the device is back.
  std::optional<DriverError> fault;
  try {
    fresh->StartUp();
  } catch (const DriverError& e) {
    fault = e;
  }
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
  if (fault) throw *fault;
  return init->Execute(*this, p);
}
