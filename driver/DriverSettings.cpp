#include "DriverSettings.h"

#include <windows.h>

#include <string>

namespace {
const uint32_t defaultDeviceTimeoutMs = 10000;
const uint32_t defaultPaperTimeoutMs = 15000;
const uint32_t defaultSettleMs = 500;
}  // namespace

DriverSettings DriverSettings::current = {defaultDeviceTimeoutMs, defaultPaperTimeoutMs, defaultSettleMs};

DriverSettings DriverSettings::load() {
  DriverSettings s{defaultDeviceTimeoutMs, defaultPaperTimeoutMs, defaultSettleMs};
  char windir[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return s;
  std::string ini(windir);
  if (ini.back() != '\\') ini += '\\';
  ini += "twain_32\\kest\\data\\kest32.ini";
  if (ini.size() >= MAX_PATH) return s;
  UINT device = GetPrivateProfileIntA("Driver", "Device Timeout", defaultDeviceTimeoutMs, ini.c_str());
  UINT paper = GetPrivateProfileIntA("Driver", "Paper Timeout", defaultPaperTimeoutMs, ini.c_str());
  s.settleMs = GetPrivateProfileIntA("Driver", "Settle Time", defaultSettleMs, ini.c_str());
  // A zero bound would fail every wait at once; keep the default then.
  if (device > 0) s.deviceTimeoutMs = device;
  if (paper > 0) s.paperTimeoutMs = paper;
  return s;
}
