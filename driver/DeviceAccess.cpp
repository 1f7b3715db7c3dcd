/*
 * Passes register and block transfers to the scanner's VxD through one handle shared by all
 * DeviceAccess objects. OpenVxd opens it, and the destructor of the last living object closes it.
 * Register and block calls made without an open handle fail at once and do not reach the driver.
 * Each request carries the address of the caller's data, which must stay valid during the call.
 */
#include "DeviceAccess.h"

#include <string>

#include "VxdLink.h"

HANDLE DeviceAccess::handle = INVALID_HANDLE_VALUE;
bool DeviceAccess::opened = false;
int DeviceAccess::liveCount = 0;

DeviceAccess::DeviceAccess() { ++liveCount; }

DeviceAccess::~DeviceAccess() {
  // Clearing opened as well lets an object created later try to open the driver again.
  if (--liveCount == 0 && opened) {
    if (handle != INVALID_HANDLE_VALUE) VxdCloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    opened = false;
  }
}

bool DeviceAccess::OpenVxd() {
  // The driver is tried only once: after a failed attempt, further calls return false without a
  // retry until the last object is gone.
  if (opened) return handle != INVALID_HANDLE_VALUE;
  opened = true;
  char windir[201];
  UINT n = GetWindowsDirectoryA(windir, sizeof windir);
  // When the buffer is too small, GetWindowsDirectoryA returns the size it needs, so a result of
  // 201 or more means that windir holds no usable path.
  if (n == 0 || n >= sizeof windir) return false;
  std::string path = std::string("\\\\.\\") + windir + "\\TWAIN_32\\KEST\\KESTIO.VXD";
  handle = VxdCreateFileA(path.c_str(), 0, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  return handle != INVALID_HANDLE_VALUE;
}

// Returns 0 both for a register that holds 0 and for a failed read; ReadRegisterAnswered tells the
// two apart.
uint8_t DeviceAccess::ReadRegister(uint32_t reg) {
  uint8_t value = 0;
  return ReadRegisterAnswered(reg, &value) ? value : 0;
}

bool DeviceAccess::ReadRegisterAnswered(uint32_t reg, uint8_t* value) {
  *value = 0;
  if (handle == INVALID_HANDLE_VALUE) return false;
  VxdRegisterRequest request{reg, value};
  DWORD out = 0, returned = 0;
  if (VxdDeviceIoControl(handle, VXD_READ_REGISTER, &request, 4, &out, 4, &returned, nullptr)) return true;
  *value = 0;
  return false;
}

bool DeviceAccess::WriteRegister(uint32_t reg, uint8_t value) {
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The request points at this 32-bit copy, so it has to live until the call returns.
  uint32_t slot = value;
  VxdRegisterRequest request{reg, &slot};
  DWORD out = 0, returned = 0;
  return VxdDeviceIoControl(handle, VXD_WRITE_REGISTER, &request, 4, &out, 4, &returned, nullptr) != 0;
}

// A failed transfer gives 0, the same as one that moved nothing; ReadBlockAnswered reports success
// separately.
uint32_t DeviceAccess::ReadBlock(uint32_t reg, uint32_t count, void* buffer) {
  uint32_t transferred = 0;
  ReadBlockAnswered(reg, count, buffer, &transferred);
  return transferred;
}

bool DeviceAccess::ReadBlockAnswered(uint32_t reg, uint32_t count, void* buffer, uint32_t* transferred) {
  *transferred = 0;
  if (handle == INVALID_HANDLE_VALUE) return false;
  VxdBlockRequest request{reg, count, buffer};
  DWORD out = 0, returned = 0;
  if (!VxdDeviceIoControl(handle, VXD_READ_BLOCK, &request, 4, &out, 4, &returned, nullptr)) return false;
  *transferred = out;
  return true;
}

uint32_t DeviceAccess::WriteBlock(uint32_t reg, uint32_t count, const void* buffer) {
  if (handle == INVALID_HANDLE_VALUE) return 0;
  // Reads and writes share one request type with a non-const pointer, hence the cast.
  VxdBlockRequest request{reg, count, const_cast<void*>(buffer)};
  DWORD out = 0, returned = 0;
  if (!VxdDeviceIoControl(handle, VXD_WRITE_BLOCK, &request, 4, &out, 4, &returned, nullptr)) return 0;
  return out;
}

// Uses the handle without checking it, so OpenVxd must have succeeded before.
bool DeviceAccess::DetectScanner(VxdLinkRecord* link) {
  DWORD out = 0, returned = 0;
  return VxdDeviceIoControl(handle, VXD_LINK, link, sizeof *link, &out, 4, &returned, nullptr) != 0;
}
