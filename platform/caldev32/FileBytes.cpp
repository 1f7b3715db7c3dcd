/*
 * Reads and writes files in one piece and reports anything short of the whole file as failure.
 */
#include "FileBytes.h"

#include <windows.h>

namespace caldev {

bool readFileBytes(const std::string& path, std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bytes.assign(size, '\0');
  DWORD read = 0;
  // An empty file succeeds without a read; otherwise a short read counts as failure, though bytes
  // has been overwritten by then.
  const bool ok = size == 0 || (ReadFile(file, &bytes[0], size, &read, nullptr) && read == size);
  CloseHandle(file);
  return ok;
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                              &written, nullptr) &&
                                    written == bytes.size());
  // Closing counts towards success, and the handle must be closed before the delete below, since
  // the file was opened without sharing.
  const bool closed = CloseHandle(file);
  if (ok && closed) return true;
  DeleteFileA(path.c_str());
  return false;
}

}  // namespace caldev
