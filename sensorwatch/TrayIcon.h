// The watcher's way to the notification area. Tests install a handler to
// see every call in the shell's place.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>

// The record as the first shells take it: cbSize 88 on 32-bit Windows.
#define WATCH_TRAY_RECORD_SIZE NOTIFYICONDATAA_V1_SIZE
static_assert(sizeof(void*) != 4 || WATCH_TRAY_RECORD_SIZE == 88, "tray record of 88 bytes");

typedef std::function<BOOL(DWORD operation, const NOTIFYICONDATAA& data)> TrayHandler;

// Installs a handler (empty: the shell again); returns the previous one.
TrayHandler SetTrayHandler(TrayHandler handler);
// Shell_NotifyIcon, or the installed handler.
BOOL TrayNotify(DWORD operation, NOTIFYICONDATAA& data);
