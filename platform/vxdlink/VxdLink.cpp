/*
 * Presents an ordinary DLL as a device handle: opening loads the module, looks up its three
 * exports and returns a heap record cast to HANDLE, which requests and the close cast back to
 * reach the stored pointers. Such a handle means nothing to the real Win32 calls and is dead once
 * VxdCloseHandle has deleted the record.
 */
#include "VxdLink.h"

#include <cstring>

#include "DeviceModule.h"

namespace {

struct VxdHandle {
  HMODULE module;
  void* device;
  VxdIoControlProc ioControl;
  VxdCloseProc close;
};

const char* stripDevicePrefix(const char* path) {
  return std::strncmp(path, "\\\\.\\", 4) == 0 ? path + 4 : path;
}

}  // namespace

HANDLE VxdCreateFileA(LPCSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const char* file = stripDevicePrefix(path);
  HMODULE module = LoadLibraryA(file);
  if (!module) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto open = reinterpret_cast<VxdOpenProc>(reinterpret_cast<void*>(GetProcAddress(module, VXD_OPEN_EXPORT)));
  auto ioControl = reinterpret_cast<VxdIoControlProc>(reinterpret_cast<void*>(GetProcAddress(module, VXD_IOCONTROL_EXPORT)));
  auto close = reinterpret_cast<VxdCloseProc>(reinterpret_cast<void*>(GetProcAddress(module, VXD_CLOSE_EXPORT)));
  // A module that lacks one of the three exports counts as no device. The library is released
  // before the error is set, since FreeLibrary may change the last error.
  void* device = (open && ioControl && close) ? open(file) : nullptr;
  if (!device) {
    FreeLibrary(module);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<HANDLE>(new VxdHandle{module, device, ioControl, close});
}

BOOL VxdDeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                        DWORD outSize, LPDWORD returned, LPOVERLAPPED) {
  if (device == INVALID_HANDLE_VALUE || !device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* h = reinterpret_cast<VxdHandle*>(device);
  DWORD ignored = 0;
  return h->ioControl(h->device, code, in, inSize, out, outSize, returned ? returned : &ignored);
}

BOOL VxdCloseHandle(HANDLE device) {
  if (device == INVALID_HANDLE_VALUE || !device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* h = reinterpret_cast<VxdHandle*>(device);
  // The device is closed before its module is unloaded, because close is code inside that module.
  h->close(h->device);
  FreeLibrary(h->module);
  delete h;
  return TRUE;
}
