// Root of every hardware class: the process-wide link to the I/O VxD. The
// handle is opened by the first start-up and closed by the last live
// instance.
#pragma once
#include <windows.h>

#include <cstdint>

#include "VxdRequests.h"

class DeviceAccess {
 public:
  DeviceAccess();
  virtual ~DeviceAccess();
  DeviceAccess(const DeviceAccess&) = delete;
  DeviceAccess& operator=(const DeviceAccess&) = delete;

  static bool OpenVxd();

  uint8_t ReadRegister(uint32_t reg);
  bool WriteRegister(uint32_t reg, uint8_t value);
  uint32_t ReadBlock(uint32_t reg, uint32_t count, void* buffer);
  // As the two above, telling whether the request was answered at all: a
  // device that is gone fails every request, which the plain forms cannot
  // tell from a register reading 0 or a port with no data.
  bool ReadRegisterAnswered(uint32_t reg, uint8_t* value);
  bool ReadBlockAnswered(uint32_t reg, uint32_t count, void* buffer, uint32_t* transferred);
  uint32_t WriteBlock(uint32_t reg, uint32_t count, const void* buffer);
  bool DetectScanner(VxdLinkRecord* link);

 private:
  static HANDLE handle;
  static bool opened;
  static int liveCount;
};
