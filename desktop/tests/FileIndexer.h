// Another program that opens every file the moment it appears (a virus
// scanner, a search indexer, a sync agent): while an indexer lives, each
// page file ("*.xxx") or temporary file ("*.tmp") that this executable's
// code opens by CreateFileA is opened first by the indexer, for reading
// with full sharing, and held until the indexer goes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ImportPatch.h"

class FileIndexer {
 public:
  FileIndexer() {
    current = this;
    patchImport("CreateFileA", reinterpret_cast<void*>(&FileIndexer::opening), &real);
  }
  ~FileIndexer() {
    void* ours = nullptr;
    patchImport("CreateFileA", real, &ours);
    current = nullptr;
    for (HANDLE file : held) CloseHandle(file);
  }
  FileIndexer(const FileIndexer&) = delete;
  FileIndexer& operator=(const FileIndexer&) = delete;

  // The names of the files the indexer opened, in order.
  std::vector<std::string> opened;

 private:
  using Open = HANDLE(WINAPI*)(const char*, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE);
  static inline FileIndexer* current = nullptr;
  static inline void* real = nullptr;
  static bool watched(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    CharLowerBuffA(&extension[0], 4);
    return extension == ".xxx" || extension == ".tmp";
  }
  static HANDLE WINAPI opening(const char* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                               DWORD disposition, DWORD flags, HANDLE model) {
    const Open open = reinterpret_cast<Open>(real);
    FileIndexer* indexer = current;
    if (indexer && path && watched(path)) {
      HANDLE reader = open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
      if (reader != INVALID_HANDLE_VALUE) {
        indexer->held.push_back(reader);
        indexer->opened.push_back(path);
      }
    }
    return open(path, access, share, security, disposition, flags, model);
  }

  std::vector<HANDLE> held;
};
