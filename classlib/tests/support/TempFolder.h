// A fresh folder under the temporary directory for one test, removed with
// everything in it afterwards.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Makes a uniquely named folder when constructed and deletes the whole tree under it when
// destroyed, so its life is that of the object. Tests build paths inside it with file() and pass
// them to the static helpers, which take full paths and work on files anywhere. The helpers report
// no errors.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned serial = 0;
    // A name already taken, perhaps left by an earlier process with the same id, is passed over:
    // after kt1234_1 comes kt1234_2.
    for (;;) {
      path_ = std::string(base) + "kt" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(++serial);
      if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
  }
  ~TempFolder() { removeTree(path_); }
  // A copy would delete the same folder a second time, while the first object may still be using
  // it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "\\" + name; }

  // Replaces a file that exists; with no bytes it leaves an empty file.
  static void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
  }
  static std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    // Sharing for writing lets a file be read while another handle still has it open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file gives the same empty result as an empty one; exists() tells them apart.
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD done = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
    // Keeps just the bytes really read, which may be fewer than the size asked for.
    bytes.resize(done);
    return bytes;
  }
  static bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

 private:
  // Works depth first, because Windows removes a directory only when it is empty.
  static void removeTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        // Following these two entries would lead back into this folder or up into its parent.
        if (name == "." || name == "..") continue;
        std::string child = folder + "\\" + name;
        // A read-only file cannot be deleted. The test below uses the attributes found by the
        // search, so clearing them here does not hide a directory.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeTree(child);
        } else {
          DeleteFileA(child.c_str());
        }
      } while (FindNextFileA(search, &found));
      // An open search handle would keep the folder from being removed.
      FindClose(search);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
  }

  std::string path_;
};
