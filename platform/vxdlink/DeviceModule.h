// The exports of a device module: a DLL installed where a VxD lies, which
// serves the VxD request codes in the caller's process.
#pragma once
#include <windows.h>

extern "C" {
// Opens the device named by its full path (without the "\\.\" prefix).
// Returns null when there is no device behind the path.
typedef void*(WINAPI* VxdOpenProc)(const char* path);
// One DeviceIoControl request; the result is the call's success.
typedef BOOL(WINAPI* VxdIoControlProc)(void* device, DWORD code, void* in, DWORD inSize,
                                       void* out, DWORD outSize, DWORD* returned);
typedef void(WINAPI* VxdCloseProc)(void* device);
}

#define VXD_OPEN_EXPORT "VxdOpen"
#define VXD_IOCONTROL_EXPORT "VxdIoControl"
#define VXD_CLOSE_EXPORT "VxdClose"
