// Tests of the scan session drive the engine's nine entry points against
// the installed driver library and the emulated scanner. The settings file
// and the work folder are temporary; the data source is a recording double.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "DeviceType.h"
#include "DriverSession.h"
#include "TwainParams.h"
#include "EngineTestSupport.h"
#include "EntryPoints.h"
#include "IniSettings.h"
#include "JobList.h"
#include "ScanControl.h"
#include "ScannerControl.h"
#include "TestSheets.h"
#include "ScannerSession.h"
#include "TempFolder.h"

inline std::string besideProgram(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

// The file and format the next file transfer writes, as the data source
// passes them on.
inline void setTransferFile(const std::string& name, uint16_t format) {
  TW_SETUPFILEXFER setup = {};
  std::strncpy(setup.FileName, name.c_str(), sizeof setup.FileName - 1);
  setup.Format = format;
  DsEntryArgs args = {};
  args.data = &setup;
  TW_SetupXferMsg(SETUP_FILE_SET, &args);
}

class ScanSessionFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    KestReset();
    // The driver reads its waits from the installed settings file.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string data = std::string(windows) + "\\twain_32\\kest\\data";
    CreateDirectoryA(data.c_str(), nullptr);
    driverIni = data + "\\kest32.ini";
    WritePrivateProfileStringA("Driver", "Device Timeout", "3000", driverIni.c_str());
    WritePrivateProfileStringA("Driver", "Paper Timeout", "300", driverIni.c_str());
    // The emulated lamp needs no time to settle.
    WritePrivateProfileStringA("Driver", "Settle Time", "0", driverIni.c_str());
    savedSettings = theIniSettings;
    theIniSettings = CIniSettings(iniFolder.file("kest32.ini").c_str());
    theIniSettings.SetWorkPath(work.path().c_str());
    notify = LoadLibraryA(besideProgram("notify_double.dll").c_str());
    ASSERT_NE(notify, nullptr);
    dataSourceModule = notify;
    notifyCalls = reinterpret_cast<LONG(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(notify, "NotifyCalls")));
    notifyLastCode = reinterpret_cast<LONG(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(notify, "NotifyLastCode")));
  }

  void TearDown() override {
    if (sessionOpen) TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
    dataSourceModule = nullptr;
    if (notify) FreeLibrary(notify);
    theIniSettings = savedSettings;
    WritePrivateProfileStringA("Driver", nullptr, nullptr, driverIni.c_str());
    EngineTest::TearDown();
  }

  void open() { ASSERT_EQ(TW_IdentityMsg(nullptr, MSG_OPENDS, nullptr), TWRC_SUCCESS); }

  // A grey job at dpi over the frame (thousandths of an inch).
  void greyJob(uint16_t dpi, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint16_t bits = 8,
               uint16_t imageType = IMAGE_TYPE_GRAY) {
    ScanSettings& s = *currentSettings;
    s.imageType = imageType;
    s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
    s.bitsPerSample = bits;
    s.resolution = dpi;
    s.frameLeft = left;
    s.frameTop = top;
    s.frameRight = right;
    s.frameBottom = bottom;
  }

  void colourJob(uint16_t dpi, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    greyJob(dpi, left, top, right, bottom, 8, IMAGE_TYPE_COLOUR);
    currentSettings->pixelType = PIXEL_TYPE_RGB;
  }

  // MSG_ENABLEDS without the user interface: starts the scan.
  TW_UINT32 enable() {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 0;
    return TW_InterfaceMsg(&ui, MSG_ENABLEDS);
  }

  // A sheet of one colour, with an optional darker rectangle (inches).
  static void loadSheet(double widthIn, double heightIn, uint8_t r, uint8_t g, uint8_t b) {
    ASSERT_TRUE(loadTestSheet(widthIn, heightIn, r, g, b)) << KestLastError();
  }

  TempFolder iniFolder;
  TempFolder work;
  CIniSettings savedSettings;
  std::string driverIni;
  HMODULE notify = nullptr;
  LONG(WINAPI* notifyCalls)() = nullptr;
  LONG(WINAPI* notifyLastCode)() = nullptr;
};
