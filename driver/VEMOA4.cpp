// The driver library's entry point and its five exports.
#include <windows.h>

#include <new>

#include "DriverError.h"
#include "ScannerDevice.h"

namespace {

ScannerDevice* device = nullptr;

// Tells the sensor watch program that a scanner session starts or ends;
// sent, so it returns once every top-level window has handled it.
void broadcastWatchDog(const char* name) {
  const UINT message = RegisterWindowMessageA(name);
  if (message) SendMessageA(HWND_BROADCAST, message, 0, 0);
}

// Runs one command; nothing thrown inside the driver leaves the export.
template <class Record, class Body>
LONG runCommand(DriverParams* record, bool needsInit, Body body) {
  if (!record) return DRIVER_ERROR_NO_RESPONSE;
  auto& p = *reinterpret_cast<Record*>(record);
  if (!device || (needsInit && !device->Initialised())) {
    p.status = DRIVER_ERROR_NO_RESPONSE;
    return DRIVER_ERROR_NO_RESPONSE;
  }
  try {
    return body(p);
  } catch (const DriverError& e) {
    p.status = e.status;
    return e.status;
  } catch (...) {
    p.status = DRIVER_ERROR_NO_RESPONSE;
    return DRIVER_ERROR_NO_RESPONSE;
  }
}

}  // namespace

extern "C" {

LONG WINAPI TarvDrvInit(DriverParams* params) {
  broadcastWatchDog("Disable Watch Dog");
  return runCommand<DriverInitParams>(params, false, [](DriverInitParams& p) { return device->Init(p); });
}

// The capability table touches no device, so it answers before an init too.
LONG WINAPI TarvDrvCapab(DriverParams* params) {
  return runCommand<DriverCapabParams>(params, false, [](DriverCapabParams& p) {
    return device->capabilities ? device->capabilities->Execute(p) : CapabilityCommand{}.Execute(p);
  });
}

LONG WINAPI TarvDrvScan(DriverParams* params) {
  return runCommand<DriverScanParams>(params, true,
                                      [](DriverScanParams& p) { return device->scan->Execute(*device, p); });
}

LONG WINAPI TarvDrvReadImage(DriverParams* params) {
  return runCommand<DriverReadParams>(params, true,
                                      [](DriverReadParams& p) { return device->read->Execute(*device, p); });
}

LONG WINAPI TarvDrvEndScan(DriverParams*) {
  broadcastWatchDog("Enable Watch Dog");
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    device = new (std::nothrow) ScannerDevice;
  } else if (reason == DLL_PROCESS_DETACH && !reserved) {
    // At process exit the VxD goes with the process; only an unload
    // releases the device (and with its last block, the VxD).
    delete device;
    device = nullptr;
  }
  return TRUE;
}

}  // extern "C"
