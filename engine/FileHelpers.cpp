/*
 * Opens files, replaces their contents and gives paths a new extension. Opening yields C runtime
 * handles, with 0 for failure, while replacing writes a temporary file beside the target and moves
 * it over the target at the end. The functions share no state, and only the opener shows a
 * message.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "EngineStrings.h"
#include "LibraryUtils.h"

// Mode 0 creates a missing file but does not truncate an existing one, mode 1 needs an existing
// file, and any other mode only reads. A null name takes the failure path.
int OpenFileOrWarn(const char* name, int mode, int report) {
  int handle = -1;
  if (name) {
    if (mode == 0) {
      handle = _open(name, _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    } else if (mode == 1) {
      handle = _open(name, _O_RDWR | _O_BINARY);
    } else {
      handle = _open(name, _O_RDONLY | _O_BINARY);
    }
  }
  if (handle == 0) {
    // Handle 0 would read as a failure: move the file to another handle.
    int moved = _dup(handle);
    _close(handle);
    // A failed _dup gives -1, which counts as a failure below.
    handle = moved;
  }
  if (handle > 0) return handle;
  if (report) ShowMessage(nullptr, IDS_CANT_OPEN_FILE, MSG_ERROR, name ? name : "");
  return 0;
}

int FileExists(const char* path) {
  return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

bool ReplaceFileContents(const char* path, const FilePiece* pieces, size_t count) {
  if (!path || !*path) return false;
  // Replacing a file that could not be written in place would go round
  // that protection.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
    // This open leaves the contents alone; it fails when the target may not be written or is
    // already open elsewhere for writing.
    HANDLE target = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (target == INVALID_HANDLE_VALUE) return false;
    CloseHandle(target);
  }
  // One fixed name per target, so that saves never pile up leftovers.
  const std::string temporary = std::string(path) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (size_t i = 0; written && i < count; ++i) {
    DWORD done = 0;
    written = !pieces[i].size ||
              (WriteFile(file, pieces[i].data, pieces[i].size, &done, nullptr) && done == pieces[i].size);
  }
  written = written && FlushFileBuffers(file);
  // CloseHandle stands first so that it also runs after a failed write. The move needs the file
  // closed, since it was opened without sharing.
  written = CloseHandle(file) && written;
  written = written && MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!written) DeleteFileA(temporary.c_str());
  return written;
}

// Clearing 0x20 folds the case: 'c' (99) becomes 67 and gives 3, as 'C' does.
int DriveNumber(const char* path) { return (path[0] & ~0x20) - 64; }

char* ChangeExtension(char* path, int type, size_t size) {
  static const struct {
    int type;
    const char* extension;
  } extensions[] = {
      {FILE_TYPE_TIF, ".tif"}, {FILE_TYPE_JPG, ".jpg"}, {FILE_TYPE_PCX, ".pcx"},
      {FILE_TYPE_BMP, ".bmp"}, {FILE_TYPE_TGA, ".tga"}, {FILE_TYPE_GIF, ".gif"},
      {FILE_TYPE_EPS, ".eps"}, {FILE_TYPE_JOB, ".job"}, {FILE_TYPE_TJB, ".tjb"},
  };
  const char* extension = nullptr;
  for (const auto& entry : extensions) {
    if (entry.type == type) extension = entry.extension;
  }
  if (!path || !extension) return nullptr;

  size_t stem = std::strlen(path);
  const char* slash = std::strrchr(path, '\\');
  const char* dot = std::strrchr(path, '.');
  // A dot in a folder name does not count: C:\a.b\scan keeps its whole length and has the
  // extension appended.
  if (dot && dot > path && (!slash || dot > slash)) stem = static_cast<size_t>(dot - path);
  // The 1 is for the terminator; a path that would not fit is returned as null before anything is
  // changed.
  if (stem + std::strlen(extension) + 1 > size) return nullptr;
  std::strcpy(path + stem, extension);
  return path;
}

int HasDiskSpace(DWORD, int) { return 1; }
