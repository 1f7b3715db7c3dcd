// The data sources installed on this machine: every .ds file below the
// Windows directory's twain_32 folder, each with the identity it reports and
// an Id that stays the same for the life of the process.
#pragma once
#include <string>
#include <vector>

#include "Twain.h"

struct SourceEntry {
  std::string path;      // full path, as loaded
  TW_IDENTITY identity;  // as the source reports it, with our Id
};

class IdAllocator;

class SourceCatalog {
 public:
  explicit SourceCatalog(IdAllocator& ids) : ids_(ids) {}

  // Lists the sources in a stable order: depth first from twain_32, the files
  // of a folder (by name, ignoring case) before its subfolders (likewise).
  // A source is asked for its identity once per process, on behalf of asker.
  std::vector<SourceEntry> list(TW_IDENTITY* asker);

  // The default source of a list: the one the user selected last, while it is
  // still installed; otherwise the first one.
  static const SourceEntry* defaultOf(const std::vector<SourceEntry>& sources);
  static void rememberDefault(const SourceEntry& source);

  static std::string sourceFolder();
  static std::vector<std::string> findSourceFiles(const std::string& folder);

 private:
  struct Known {
    std::string key;
    TW_IDENTITY identity;
  };
  IdAllocator& ids_;
  std::vector<Known> known_;
};
