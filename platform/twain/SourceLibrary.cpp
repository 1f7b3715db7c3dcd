#include "SourceLibrary.h"

SourceLibrary::~SourceLibrary() {
  if (module_) FreeLibrary(module_);
}

bool SourceLibrary::load(const std::string& path) {
  // The altered search path lets a source find the libraries beside it.
  module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) return false;
  FARPROC proc = GetProcAddress(module_, "DS_Entry");
  if (!proc) proc = GetProcAddress(module_, MAKEINTRESOURCEA(1));
  entry_ = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(proc));
  if (entry_) return true;
  FreeLibrary(module_);
  module_ = nullptr;
  return false;
}
