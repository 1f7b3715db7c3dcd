/*
 * Finds the installed data sources, learns their identities and keeps the user's choice of
 * default. list walks the source folder afresh on each call, loads a library briefly when its path
 * is not yet known, and otherwise answers from the identities held in known_. The default is
 * stored as a path in the TWAIN section of the Windows profile, and defaultOf matches it against a
 * list obtained before.
 */
#include "SourceCatalog.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "IdAllocator.h"
#include "SourceLibrary.h"
#include "TwainText.h"

namespace {

// Where the user's choice is kept, as TWAIN source managers always have.
const char kProfileSection[] = "TWAIN";
const char kProfileKey[] = "Default Source";

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return lowerCase(a) < lowerCase(b);
}

void collect(const std::string& folder, std::vector<std::string>& found) {
  std::vector<std::string> files, folders;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Following these two entries would recurse without end.
      if (name != "." && name != "..") folders.push_back(name);
    } else if (name.size() > 3 && lowerCase(name.substr(name.size() - 3)) == ".ds") {
      files.push_back(name);
    }
  } while (FindNextFileA(search, &data));
  FindClose(search);
  // The order in which FindNextFile answers depends on the file system; sorting makes the list
  // repeatable.
  std::sort(files.begin(), files.end(), lessIgnoringCase);
  std::sort(folders.begin(), folders.end(), lessIgnoringCase);
  for (const auto& file : files) found.push_back(folder + "\\" + file);
  for (const auto& sub : folders) collect(folder + "\\" + sub, found);
}

bool askIdentity(const std::string& path, TW_IDENTITY* asker, TW_IDENTITY& identity) {
  // Local, so this reference to the library is given up once the source has answered.
  SourceLibrary library;
  if (!library.load(path)) return false;
  std::memset(&identity, 0, sizeof identity);
  return library.entry()(asker, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) == TWRC_SUCCESS;
}

}  // namespace

std::string SourceCatalog::sourceFolder() {
  char windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  // A result of MAX_PATH or more means the buffer was too small; the empty folder then yields an
  // empty list.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(windows) + "\\twain_32";
}

std::vector<std::string> SourceCatalog::findSourceFiles(const std::string& folder) {
  std::vector<std::string> found;
  if (!folder.empty()) collect(folder, found);
  return found;
}

std::vector<SourceEntry> SourceCatalog::list(TW_IDENTITY* asker) {
  std::vector<SourceEntry> sources;
  for (const auto& path : findSourceFiles(sourceFolder())) {
    const std::string key = lowerCase(path);
    auto known = std::find_if(known_.begin(), known_.end(),
                              [&](const Known& k) { return k.key == key; });
    // Asked once only: a source that is open would take a second question
    // as a reset of its own identity.
    if (known == known_.end()) {
      TW_IDENTITY identity;
      // A source that does not load or answer is left out and not remembered, so the next list
      // asks it again.
      if (!askIdentity(path, asker, identity)) continue;
      known_.push_back({key, identity});
      // push_back may move the elements, which makes the earlier iterator unusable.
      known = known_.end() - 1;
    }
    SourceEntry entry{path, known->identity};
    // Changes the copy; known_ keeps the Id the source reported.
    entry.identity.Id = ids_.sourceId(path);
    sources.push_back(entry);
  }
  return sources;
}

// The answer points into sources and is valid no longer than that vector.
const SourceEntry* SourceCatalog::defaultOf(const std::vector<SourceEntry>& sources) {
  if (sources.empty()) return nullptr;
  char chosen[MAX_PATH] = "";
  GetProfileStringA(kProfileSection, kProfileKey, "", chosen, sizeof chosen);
  const std::string key = lowerCase(chosen);
  for (const auto& source : sources)
    if (lowerCase(source.path) == key) return &source;
  return &sources.front();
}

void SourceCatalog::rememberDefault(const SourceEntry& source) {
  WriteProfileStringA(kProfileSection, kProfileKey, source.path.c_str());
}
