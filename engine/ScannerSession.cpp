/*
 * Builds and tears down a scanner session and passes commands to the driver library. OpenSession
 * makes the local resources: fonts, file names, job list, tone memory and value lists. OpenScanner
 * makes the connection, in which initialisation comes before the capability query. Commands go
 * through DriverCall, which loads the library on first use and picks the entry point from the
 * record's command; the records and the globals here carry results from one call to the next.
 * CloseSession releases the resources and the library, so a later command loads it again.
 */
#include "ScannerSession.h"

#include <cstdio>
#include <cstring>

#include "DeviceType.h"
#include "DriverSession.h"
#include "DriverWait.h"
#include "EngineEntries.h"
#include "EngineStrings.h"
#include "IniSettings.h"
#include "JobList.h"
#include "ModelConstants.h"
#include "ScanControl.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "CString.h"

HMODULE dataSourceModule = nullptr;
HMODULE driverModule = nullptr;
WORD sessionOpen = 0;
int16_t scannerFault = 0;
WORD initValueSource = 0;
WORD environmentPair[2] = {1, 1};
BOOL switchingEnvironment = FALSE;
ScreenMetrics screenMetrics = {};
HFONT sessionFonts[3] = {};
char workingFolder[MAX_PATH] = "";

namespace {

WORD lastDeviceType = 0xFFFF;
uint8_t capabilityBuffer[32];

// The resolution list and the brightness, contrast and spare lists.
HGLOBAL valueLists[4] = {};

template <typename Proc>
Proc driverEntry(const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(driverModule, name)));
}

const char* driverFileFor(WORD deviceType) {
  switch (deviceType) {
    case 3:
    case 7:
      return "vemoa6.DLL";
    case 4:
    case 8:
      return "vemor4.DLL";
    default:
      return "vemoa4.DLL";
  }
}

bool loadDriver(WORD deviceType) {
  char path[MAX_PATH];
  // The limit of 80 leaves room for what is appended: at most 79 characters, 15 for the folders
  // and 10 for the file name, well inside MAX_PATH. A longer path makes the call return the size
  // it needs, which the next test rejects.
  const UINT n = GetWindowsDirectoryA(path, 80);
  if (n == 0 || n >= 80) return false;
  // A Windows folder that is a drive's root already ends in a backslash; a second one must not be
  // added.
  std::strcat(path, path[n - 1] == '\\' ? "TWAIN_32\\kest\\" : "\\TWAIN_32\\kest\\");
  std::strcat(path, driverFileFor(deviceType));
  driverModule = LoadLibraryA(path);
  return driverModule != nullptr;
}

typedef LONG(WINAPI* EnvironmentProc)(WORD* pair);
typedef LONG(WINAPI* LockProc)();

HGLOBAL makeList(SIZE_T bytes) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }

void makeValueLists() {
  // Blocks that already exist keep their contents, so a repeated call just sets the record's
  // pointers again.
  if (!valueLists[0]) {
    valueLists[0] = makeList(RESOLUTION_LIST_ENTRIES * sizeof(uint16_t));
    if (uint16_t* list = static_cast<uint16_t*>(GlobalLock(valueLists[0]))) {
      for (int i = 0; i < RESOLUTION_LIST_ENTRIES; ++i) list[i] = static_cast<uint16_t>(i + 1);
    }
  }
  for (int l = 1; l < 4; ++l) {
    if (valueLists[l]) continue;
    // 500 bytes hold the 201 two-byte entries, which take 402. Entry 0 is -100, entry 100 is 0 and
    // entry 200 is 100.
    valueLists[l] = makeList(500);
    if (int16_t* list = static_cast<int16_t*>(GlobalLock(valueLists[l]))) {
      for (int i = 0; i < VALUE_LIST_ENTRIES; ++i) list[i] = static_cast<int16_t>(i - 100);
    }
  }
  capabilityRecord.resolutionList = static_cast<uint16_t*>(GlobalLock(valueLists[0]));
  capabilityRecord.brightnessList = static_cast<int16_t*>(GlobalLock(valueLists[1]));
  capabilityRecord.contrastList = static_cast<int16_t*>(GlobalLock(valueLists[2]));
  capabilityRecord.spareList = static_cast<int16_t*>(GlobalLock(valueLists[3]));
  // The locks above only fetch the addresses of fixed blocks.
  for (HGLOBAL list : valueLists) GlobalUnlock(list);
}

void freeValueLists() {
  for (HGLOBAL& list : valueLists) {
    if (list) GlobalFree(list);
    list = nullptr;
  }
  // The capability record points straight into the freed blocks, so its pointers must go with
  // them.
  capabilityRecord.resolutionList = nullptr;
  capabilityRecord.brightnessList = nullptr;
  capabilityRecord.contrastList = nullptr;
  capabilityRecord.spareList = nullptr;
}

HFONT makeFont(int height, int weight) {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

void makeFonts() {
  HDC screen = GetDC(nullptr);
  screenMetrics.horizontalResolution = GetDeviceCaps(screen, HORZRES);
  screenMetrics.verticalResolution = GetDeviceCaps(screen, VERTRES);
  screenMetrics.bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Points become pixels at 72 points to the inch: at 96 dpi, 10 points give 13 and 12 give 16. A
  // positive height is that of the whole character cell; the -8 below asks for a character height
  // of 8 pixels whatever the dpi.
  sessionFonts[0] = makeFont(dpi * 10 / 72, 300);
  sessionFonts[1] = makeFont(dpi * 12 / 72, 400);
  sessionFonts[2] = makeFont(-8, 300);
}

void deleteFonts() {
  for (HFONT& font : sessionFonts) {
    if (font) DeleteObject(font);
    font = nullptr;
  }
}

void makeFolderNames() {
  char windows[64];
  const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  CString scannerFolder;
  scannerFolder.LoadString(IDS_SCANNER_FOLDER);
  // The working folder stays empty when the Windows path cannot be had or does not fit in 64
  // bytes; the plane files do not depend on it, since they are named from the work path.
  workingFolder[0] = 0;
  if (n > 0 && n < sizeof windows)
    std::snprintf(workingFolder, sizeof workingFolder, "%s%s\\", windows, static_cast<const char*>(scannerFolder));
  char work[MAX_PATH] = "";
  theIniSettings.GetWorkPath(work, 0);
  for (int i = 0; i < 3; ++i)
    std::snprintf(transferState.planeFiles[i].name, MAX_PATH, "%stmp%d.tmp", work, i + 1);
}

}  // namespace

void NotifyDataSource(WORD code) {
  if (!dataSourceModule) return;
  auto notify = reinterpret_cast<NotifyMsgProc>(reinterpret_cast<void*>(GetProcAddress(dataSourceModule, "NotifyMsg")));
  if (notify) notify(code);
}

int32_t DriverCall(DriverParams* record) {
  // The preset marks a record that the driver has not answered. ConnectScanner relies on it to
  // tell a real error status from no answer at all.
  record->status = DRV_STATUS_PRESET;
  if (record->command == DRV_INIT) {
    DriverInitParams& init = *reinterpret_cast<DriverInitParams*>(record);
    // The remembered type is 0xFFFF at first and 5 from then on, so a record that arrives with
    // type 3, for example, goes out with type 5. This must happen before the load below, which
    // chooses the library by that type.
    if (init.deviceType != lastDeviceType) {
      init.deviceType = 5;
      lastDeviceType = 5;
    }
  }
  if (!driverModule && !loadDriver(reinterpret_cast<DriverInitParams*>(record)->deviceType)) return 0;
  // Initialisation and calibration replace this with the driver's own return value. The other
  // commands return 1 even when the entry point is not found, so their outcome must be read from
  // the record.
  int32_t result = 1;
  // Values below 32 are the error range of 16-bit library handles. No entry is looked up through
  // one, and CloseSession does not free one.
  if (reinterpret_cast<UINT_PTR>(driverModule) < 32) return result;
  switch (record->command) {
    case DRV_INIT: {
      DriverInitParams& init = *reinterpret_cast<DriverInitParams*>(record);
      // With no positive material setting, the mask clears bit 0x20 and the whole high byte and
      // leaves the other bits alone.
      if (theIniSettings.GetMaterial() > 0)
        init.deviceFlags |= DEVICE_FLAG_TRANSPARENCY;
      else
        init.deviceFlags &= 0x00DF;
      // The request is kept before the call because the driver works on the same record and may
      // change deviceFlags.
      init.requestedFlags = init.deviceFlags;
      if (auto entry = driverEntry<TarvDrvProc>("TarvDrvInit")) {
        result = CallDriverWaiting(entry, record);
        // Flags that come back as 0 cancel the request, so the environment flag below becomes 1.
        // It is 0 just when the transparency flag was requested with no other bit beside it.
        if (init.deviceFlags == 0) init.requestedFlags = 0;
        environmentPair[0] = init.requestedFlags == DEVICE_FLAG_TRANSPARENCY ? 0 : 1;
        environmentPair[1] = 1;
      }
      break;
    }
    case DRV_CAPABILITIES:
      if (auto entry = driverEntry<TarvDrvProc>("TarvDrvCapab")) entry(record);
      break;
    case DRV_SCAN:
      // For device type 3 the stored setting overrides the caller's material, except while the
      // environment is being switched: then the caller's own value must reach the driver.
      if (initRecord.deviceType == 3 && !switchingEnvironment)
        reinterpret_cast<DriverScanParams*>(record)->material = theIniSettings.GetMaterial() ? MATERIAL_TRANSPARENCY : 0;
      if (auto entry = driverEntry<TarvDrvProc>("TarvDrvScan")) entry(record);
      break;
    case DRV_READ:
      if (auto entry = driverEntry<TarvDrvProc>("TarvDrvReadImage")) entry(record);
      break;
    case DRV_END_SCAN:
      if (auto entry = driverEntry<TarvDrvProc>("TarvDrvEndScan")) entry(record);
      break;
    // Sends the pair left by the last initialisation, or {1, 1} before the first; the caller's
    // record supplies nothing but the command.
    case DRV_ENVIRONMENT:
      if (auto entry = driverEntry<EnvironmentProc>("TarvDrvEnvirment")) entry(environmentPair);
      break;
    case DRV_LOCK:
      if (auto entry = driverEntry<LockProc>("TarvDrvLock")) entry();
      break;
    // The driver gets the initialisation record here, not the caller's, so any status it writes
    // lands in initRecord.
    case DRV_CALIBRATE:
      if (auto entry = driverEntry<TarvDrvProc>("TarvDrvCalibrate"))
        result = CallDriverWaiting(entry, reinterpret_cast<DriverParams*>(&initRecord));
      break;
    default:
      break;
  }
  return result;
}

void SetupDriverParams() {
  initRecord.command = DRV_INIT;
  initRecord.status = DRV_STATUS_PRESET;
  capabilityRecord.command = DRV_CAPABILITIES;
  capabilityRecord.status = DRV_STATUS_PRESET;
  capabilityRecord.buffer32 = capabilityBuffer;
  readRecord.command = DRV_READ;
  endScanRecord.command = DRV_END_SCAN;
}

WORD ConnectScanner() {
  SetupDriverParams();
  // A scanner that the driver reached but that stopped answering while it
  // was set up still opens the session: the enable tells the user, with the
  // application's window to stand on, and fails. The driver missing or its
  // I/O device not opened is no such fault: the open fails.
  const bool initialised = InitScanner(nullptr, FALSE);
  // Copied before the capability query, so the fault is judged by what initialisation left. A
  // failed initialisation with status -302 gives fault -302, and the session still opens if the
  // query succeeds; with the preset status the query is not even tried.
  const int16_t status = initRecord.status;
  scannerFault = !initialised && status < 0 && status != DRV_STATUS_PRESET ? status : 0;
  const bool ok = (initialised || scannerFault) && QueryCapabilities(nullptr, FALSE);
  sessionOpen = ok ? initRecord.deviceType : 0;
  if (ok) SetDeviceType(initRecord.deviceType);
  return sessionOpen;
}

// The model constants are applied even when the connection fails, from whatever type the record
// then holds. Callers must check the result for 0.
WORD OpenScanner() {
  initValueSource = INIT_VALUE_SOURCE;
  ConnectScanner();
  requestedResolution = 1;
  ApplyModelConstants(initRecord.deviceType);
  return sessionOpen;
}

// Returns 1 when the session is complete. A 0 can leave fonts, the job list or tone memory behind,
// which CloseSession releases. The job list must come before currentSettings, which is taken from
// its current job.
int OpenSession() {
  makeFonts();
  makeFolderNames();
  if (!theJobList) theJobList = new CJobList;
  if (jobListError) {
    currentSettings = nullptr;
    return 0;
  }
  CJobFile* job = theJobList->GetCurrentJob();
  currentSettings = job ? job->GetSettings() : nullptr;
  if (!currentSettings) return 0;
  if (!AllocToneMemory()) return 0;
  makeValueLists();
  return 1;
}

// currentSettings came from the job list, so it is cleared as soon as the list is deleted. The
// driver library goes last.
void CloseSession() {
  FreeToneMemory();
  deleteFonts();
  delete theJobList;
  theJobList = nullptr;
  currentSettings = nullptr;
  freeValueLists();
  if (reinterpret_cast<UINT_PTR>(driverModule) >= 32) FreeLibrary(driverModule);
  driverModule = nullptr;
}

int AllocToneMemory() { return AllocToneTables(); }

void FreeToneMemory() { FreeToneTables(); }
