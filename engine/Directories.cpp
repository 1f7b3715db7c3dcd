/*
 * Makes sure a folder exists and can be written to, creating it on the way if the mode allows.
 * EnsureDirectory tests for existence by making the folder current, with a guard object that
 * restores the previous one, and then creates a probe file in it. A missing folder is refused in
 * mode 2, created without a question in mode 0 and after the user's consent otherwise.
 * MakeDirectories does the creating, from the deepest level back up.
 */
#include <direct.h>
#include <io.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineStrings.h"
#include "LibraryUtils.h"

namespace {

// Puts the process's current directory back when the check ends.
class CurrentDirectoryKeeper {
 public:
  CurrentDirectoryKeeper() {
    DWORD length = GetCurrentDirectoryA(MAX_PATH, saved_);
    // An empty string marks that there is nothing to restore.
    if (length == 0 || length >= MAX_PATH) saved_[0] = '\0';
  }
  ~CurrentDirectoryKeeper() {
    if (saved_[0]) SetCurrentDirectoryA(saved_);
  }
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

 private:
  char saved_[MAX_PATH];
};

bool endsWith(const std::string& text, char ch) { return !text.empty() && text.back() == ch; }

// A probe file shows that the folder can be written to.
bool canWriteIn(const std::string& folder) {
  std::string probe = folder + (endsWith(folder, '\\') ? "" : "\\") + "$$";
  if (probe.size() >= MAX_PATH) return false;
  int handle = OpenFileOrWarn(probe.c_str(), 0, 0);
  if (!handle) return false;
  _close(handle);
  DeleteFileA(probe.c_str());
  return true;
}

}  // namespace

int EnsureDirectory(HWND owner, const char* path, int mode) {
  if (!path || !*path) return 0;
  if (std::strlen(path) >= MAX_PATH - 1) {
    ShowMessage(owner, IDS_PATH_TOO_LONG, MSG_ERROR, path);
    return 0;
  }
  std::string folder(path);
  if (endsWith(folder, '\\')) folder.pop_back();
  // A root loses its backslash above and gets it back here, because "C:" alone means the current
  // folder of that drive.
  if (endsWith(folder, ':')) folder += '\\';

  CurrentDirectoryKeeper keeper;
  if (SetCurrentDirectoryA(folder.c_str())) {
    if (canWriteIn(folder)) return 1;
    if (mode & 1) ShowMessage(owner, IDS_CANT_WRITE_DIRECTORY, MSG_ERROR, path);
    return 0;
  }
  if (mode == 2) return 0;
  if (mode == 0) return MakeDirectories(folder.c_str());
  if (ShowMessage(nullptr, IDS_CREATE_DIRECTORY, MSG_OK_CANCEL, path) != IDOK) return 0;
  bool driveSelected = folder.size() < 2 || folder[1] != ':' || _chdrive(DriveNumber(path)) == 0;
  if (driveSelected && MakeDirectories(folder.c_str())) return 1;
  ShowMessage(owner, IDS_CANT_CREATE_DIRECTORY, MSG_ERROR, path);
  return 0;
}

int MakeDirectories(const char* path) {
  if (!path || std::strlen(path) >= MAX_PATH) return 0;
  std::string folder(path);
  if (endsWith(folder, '\\')) folder.pop_back();

  // Cut levels off until a folder can be made, then make the cut ones again.
  std::vector<size_t> cuts;
  // With only C:\a present, C:\a\b\c fails and is cut to C:\a\b, which succeeds; the loop below
  // then makes C:\a\b\c. A path that already exists in full returns 0, as no level of it can be
  // created.
  while (!CreateDirectoryA(folder.c_str(), nullptr)) {
    size_t slash = folder.rfind('\\');
    if (slash == std::string::npos || slash == 0) return 0;
    cuts.push_back(slash);
    folder.resize(slash);
  }
  std::string full(path);
  if (endsWith(full, '\\')) full.pop_back();
  while (!cuts.empty()) {
    size_t end = cuts.back();
    cuts.pop_back();
    size_t next = full.find('\\', end + 1);
    std::string level = full.substr(0, next);
    if (!CreateDirectoryA(level.c_str(), nullptr)) return 0;
  }
  return 1;
}
