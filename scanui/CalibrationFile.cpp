#include "CalibrationFile.h"

#include <cstring>
#include <string>

#include "LibraryUtils.h"

namespace {

// Deletes the temporary file unless it was moved over the real one.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& name) : name_(name) {}
  ~TemporaryFile() {
    if (!kept_) ::DeleteFileA(name_.c_str());
  }
  void keep() { kept_ = true; }

 private:
  std::string name_;
  bool kept_ = false;
};

std::string folderOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* forward = std::strrchr(path, '/');
  if (forward && (!slash || forward > slash)) slash = forward;
  return slash ? std::string(path, slash + 1) : std::string(".\\");
}

}  // namespace

CCalibrationFile::CCalibrationFile(const char* name) : data(), path() {
  if (!name || !*name) return;
  if (std::strlen(name) >= sizeof path) return;
  std::strcpy(path, name);
  if (!FileExists(path)) {
    CFile created;
    if (created.Open(path, modeCreate | modeReadWrite | typeBinary)) created.Close();
  }
}

int CCalibrationFile::Write() {
  if (!path[0]) return 0;
  // A file that cannot be written in place (read-only, locked) keeps its
  // bytes: replacing it would go round that protection.
  const DWORD attributes = ::GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return 0;
    HANDLE target = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (target == INVALID_HANDLE_VALUE) return 0;
    ::CloseHandle(target);
  }
  char temporary[MAX_PATH];
  if (!::GetTempFileNameA(folderOf(path).c_str(), "cal", 0, temporary)) return 0;
  TemporaryFile guard(temporary);

  CalibrationFileImage image;
  image.header = MakeTaggedFileHeader(TAGGED_FILE_CALIBRATION, TAGGED_FILE_CALIBRATION_MARK);
  image.data = data;
  CFile out;
  if (!out.Open(temporary, modeReadWrite | typeBinary)) return 0;
  try {
    out.SeekToBegin();
    out.Write(&image, sizeof image);
    out.Flush();
    out.Close();
  } catch (CException* e) {
    e->Delete();
    out.Abort();
    return 0;
  }
  if (!::MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  guard.keep();
  return 1;
}
