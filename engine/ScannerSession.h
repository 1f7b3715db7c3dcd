// The engine's two doors (the driver library and the data source) and the
// scanner session that one open of the source builds and one close tears
// down: driver records, fonts, folders, job list, tone memory, value lists.
#pragma once
#include <windows.h>

#include <cstdint>

#include "DriverParams.h"
#include "EngineEntries.h"

enum : uint16_t {
  DRV_ENVIRONMENT = 6,
  DRV_LOCK = 7,
  DRV_CALIBRATE = 8,
  INIT_VALUE_SOURCE = 0xD000,
  VALUE_LIST_ENTRIES = 201,  // -100 .. 100
  RESOLUTION_LIST_ENTRIES = 4800,
};

// The data source library, loaded by the application object at start-up
// (tests put a stand-in here); NotifyMsg is looked up in it at every call.
extern HMODULE dataSourceModule;
// The driver library while a session holds it, else null.
extern HMODULE driverModule;
// The device type after a successful connection, else 0.
extern WORD sessionOpen;
// The driver's error status when the scanner failed its initialisation at
// the session's open (it answered nothing, gave no lines, or its motor
// never finished a move); 0 when it was initialised.
extern int16_t scannerFault;
extern WORD initValueSource;
// {environment flag, 1}: what TarvDrvEnvirment receives.
extern WORD environmentPair[2];
// Set by the scanner dialog while it switches the scan environment.
extern BOOL switchingEnvironment;

struct ScreenMetrics {
  int horizontalResolution;
  int verticalResolution;
  int bitsPerPixel;
};
extern ScreenMetrics screenMetrics;
extern HFONT sessionFonts[3];
extern char workingFolder[MAX_PATH];

void NotifyDataSource(WORD code);
// One driver command. The initialisation and the calibration, which may
// wait on the device for the driver's whole device time-out, run on a
// thread of their own while the caller's windows stay alive (DriverWait.h);
// every other command runs on the caller's thread.
int32_t DriverCall(DriverParams* record);
template <typename Record>
int32_t DriverCall(Record& record) {
  return DriverCall(reinterpret_cast<DriverParams*>(&record));
}

void SetupDriverParams();
WORD OpenScanner();
WORD ConnectScanner();
int OpenSession();
void CloseSession();
int AllocToneMemory();
void FreeToneMemory();
