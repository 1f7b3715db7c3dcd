// One reference to a data source library, loaded by its full path, and its
// DS_Entry. Freed when the object goes.
#pragma once
#include <windows.h>

#include <string>

#include "Twain.h"

class SourceLibrary {
 public:
  SourceLibrary() = default;
  SourceLibrary(const SourceLibrary&) = delete;
  SourceLibrary& operator=(const SourceLibrary&) = delete;
  ~SourceLibrary();

  // False when the file does not load or exports no DS_Entry.
  bool load(const std::string& path);
  DSENTRYPROC entry() const { return entry_; }

 private:
  HMODULE module_ = nullptr;
  DSENTRYPROC entry_ = nullptr;
};
