#include "Outbox.h"

#include <cstdio>

namespace mapi {

std::string newMessageName() {
  static LONG serial = 0;
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  char name[96];
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.%03d.%lu.%ld", utc.wYear, utc.wMonth,
                utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds,
                GetCurrentProcessId(), InterlockedIncrement(&serial));
  return name;
}

bool deliverToOutbox(const std::string& folder, const std::string& name, const std::string& eml) {
  CreateDirectoryA(folder.c_str(), nullptr);  // a missing outbox is made; failure shows below
  const std::string partial = folder + "\\" + name + ".tmp";
  const std::string complete = folder + "\\" + name + ".eml";
  HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, eml.data(), static_cast<DWORD>(eml.size()), &written, nullptr) &&
                  written == eml.size();
  const bool closed = CloseHandle(file);
  if (ok && closed && MoveFileA(partial.c_str(), complete.c_str())) return true;
  DeleteFileA(partial.c_str());
  return false;
}

}  // namespace mapi
