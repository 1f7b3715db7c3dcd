#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>

#include "EngineStrings.h"
#include "LibraryUtils.h"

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
    handle = moved;
  }
  if (handle > 0) return handle;
  if (report) ShowMessage(nullptr, IDS_CANT_OPEN_FILE, MSG_ERROR, name ? name : "");
  return 0;
}

int FileExists(const char* path) {
  return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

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
  if (dot && dot > path && (!slash || dot > slash)) stem = static_cast<size_t>(dot - path);
  if (stem + std::strlen(extension) + 1 > size) return nullptr;
  std::strcpy(path + stem, extension);
  return path;
}

int HasDiskSpace(DWORD, int) { return 1; }
