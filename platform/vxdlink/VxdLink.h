// CreateFileA, DeviceIoControl and CloseHandle for a VxD path ("\\.\..."),
// with the Win32 signatures. A VxD cannot exist on this platform, so the
// device module installed at that path takes its place; when nothing is
// installed there the open fails as the VxD's would.
#pragma once
#include <windows.h>

HANDLE VxdCreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                      DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL VxdDeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                        DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped);
BOOL VxdCloseHandle(HANDLE device);
