// The VxD request interface: DeviceIoControl codes and their records, spoken
// by the driver to KESTIO.VXD and by the sensor watch program to Feedwake.vxd.
#pragma once
#include <cstdint>
#include "RecordLayout.h"

enum VxdRequestCode : uint32_t {
  VXD_LINK = 2,
  VXD_READ_REGISTER = 3,
  VXD_WRITE_REGISTER = 4,
  VXD_READ_BLOCK = 5,
  VXD_WRITE_BLOCK = 7,
  VXD_NO_LINK = 9,
  VXD_PORT = 10,
};

#pragma pack(push, 1)

// Codes 3 and 4. For a write the pointer addresses a 32-bit slot whose low
// byte is the value; for a read the VxD fills the byte it points to.
struct VxdRegisterRequest {
  uint32_t registerIndex;
  void* valuePointer;
};
KEST_LAYOUT(VxdRegisterRequest, 8, 12);
KEST_OFFSET(VxdRegisterRequest, valuePointer, 4, 4);

// Codes 5 and 7.
struct VxdBlockRequest {
  uint32_t registerIndex;
  uint32_t byteCount;
  void* buffer;
};
KEST_LAYOUT(VxdBlockRequest, 12, 16);
KEST_OFFSET(VxdBlockRequest, buffer, 8, 8);

// Code 2: cleared by the sender, filled in place by the VxD.
struct VxdLinkRecord {
  uint8_t reserved[14];
  uint32_t linked;
};
KEST_LAYOUT(VxdLinkRecord, 18, 18);
KEST_OFFSET(VxdLinkRecord, linked, 14, 14);

// Code 10 (sensor VxD): claim (1) and release (3) the port.
struct VxdPortRequest {
  uint32_t portCommand;
  uint32_t portResult;
};
KEST_LAYOUT(VxdPortRequest, 8, 8);

#pragma pack(pop)

enum : uint32_t {
  VXD_PORT_CLAIM = 1,
  VXD_PORT_RELEASE = 3,
};
