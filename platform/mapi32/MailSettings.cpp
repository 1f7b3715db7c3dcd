#include "MailSettings.h"

#include <windows.h>

namespace mapi {
namespace {

std::string windowsFolder() {
  char folder[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string("C:\\windows");
}

std::string settingsFile() {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("MAPI32_INI", path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return std::string(path, length);
  return windowsFolder() + "\\MAPI32.INI";
}

std::string userName() {
  char name[256] = "";
  DWORD size = sizeof name;
  return GetUserNameA(name, &size) && name[0] ? std::string(name) : std::string("user");
}

std::string readKey(const std::string& file, const char* key) {
  char value[1024] = "";
  GetPrivateProfileStringA("Settings", key, "", value, sizeof value, file.c_str());
  return value;
}

}  // namespace

MailSettings readMailSettings() {
  const std::string file = settingsFile();
  MailSettings settings;
  settings.outbox = readKey(file, "Outbox");
  if (settings.outbox.empty()) settings.outbox = windowsFolder() + "\\Outbox";
  settings.from = readKey(file, "From");
  if (settings.from.empty()) settings.from = userName() + "@localhost";
  return settings;
}

}  // namespace mapi
