// The driver's entries that may keep the device waiting for the driver's
// whole "Device Timeout" (the initialisation and the calibration) run on a
// thread of their own, while the calling thread waits here with its
// windows alive: they are painted and answer the messages sent to them
// (the driver's watch-dog broadcast among them), and the wait cursor shows.
// Nothing else of the thread's queue is taken meanwhile: posted messages
// and timers stay for the caller's loop, and the mouse and keyboard input
// that came during the wait is dropped once the entry has returned, so
// that a click or a key made into a window that only looked ready does
// nothing afterwards. Kept is what the engine reads itself after the wait:
// the mouse input of the scanner dialog while it is busy (its end of the
// wait carries out a Close clicked meanwhile) and, while a session is
// open, an Esc, which the next transfer reads as its cancel. Input made
// before the wait began stays for the caller as well.
#pragma once
#include <windows.h>

#include "DriverParams.h"

LONG CallDriverWaiting(TarvDrvProc entry, DriverParams* record);
