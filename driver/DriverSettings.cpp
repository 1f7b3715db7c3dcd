#include "DriverSettings.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {
const uint32_t defaultDeviceTimeoutMs = 10000;
const uint32_t defaultPaperTimeoutMs = 15000;
const uint32_t defaultSettleMs = 500;
// A wait longer than this is a typing slip, not a wish: the scan would seem
// to hang.
const long long longestTimeoutMs = 10 * 60 * 1000;
const long long longestSettleMs = 10 * 1000;

// The key's value when it is a number from lowest to highest, else the
// default. Read as text, since a negative number read as unsigned becomes a
// wait of weeks.
uint32_t boundedKey(const std::string& ini, const char* key, uint32_t fallback, long long lowest,
                    long long highest) {
  char text[32];
  GetPrivateProfileStringA("Driver", key, "", text, sizeof text, ini.c_str());
  const char* start = text;
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  char* end = nullptr;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start || value < lowest || value > highest) return fallback;
  return static_cast<uint32_t>(value);
}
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
  // A zero bound would fail every wait at once; keep the default then.
  s.deviceTimeoutMs = boundedKey(ini, "Device Timeout", defaultDeviceTimeoutMs, 1, longestTimeoutMs);
  s.paperTimeoutMs = boundedKey(ini, "Paper Timeout", defaultPaperTimeoutMs, 1, longestTimeoutMs);
  s.settleMs = boundedKey(ini, "Settle Time", defaultSettleMs, 0, longestSettleMs);
  return s;
}
