/*
 * Reads the watcher's settings from an ini file, one key at a time through a fixed buffer, and
 * returns them as strings.
 */
#include "WatchSettings.h"

#include <windows.h>

namespace {

// The file's readers have always used 50-byte buffers.
constexpr DWORD kValueBuffer = 50;

std::string value(const char* section, const char* key, const std::string& path) {
  char buffer[kValueBuffer] = "";
  // A 60-character value comes back as its first 49 characters and a null.
  GetPrivateProfileStringA(section, key, "", buffer, kValueBuffer, path.c_str());
  return buffer;
}

}  // namespace

std::string WatchSettings::iniPath() {
  char windows[MAX_PATH] = "";
  UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  // Without a folder name the path is "\Ostrl.ini", in the current drive's root.
  if (length == 0 || length >= MAX_PATH) windows[0] = '\0';
  return std::string(windows) + "\\Ostrl.ini";
}

WatchSettings WatchSettings::read() {
  const std::string path = iniPath();
  WatchSettings s;
  s.selectKey = value("Ostrel", "SelectKey", path);
  s.optionKey = value("Ostrel", "OptionKey", path);
  s.enableWatchDog = value("Ostrel", "EnableWatchDog", path);
  s.disableWatchDog = value("Ostrel", "DisableWatchDog", path);
  s.command = value("ExeInfo", "Ostrel", path);
  return s;
}
