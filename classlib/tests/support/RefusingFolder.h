// A real folder in which no file may be made, renamed or deleted: under
// Wine, a folder of the Unix temporary directory with the immutable flag,
// set and cleared by chattr (Wine starts Unix programs as it starts its
// own). Neither mode bits nor the read-only attribute stop a user who is
// root; the flag does. Where it cannot be set (not root, a file system
// without it, no chattr), made() is false and why() says so, and the test
// runs the same road with a stand-in instead.
#pragma once
#include <windows.h>

#include <string>

class RefusingFolder {
 public:
  RefusingFolder() {
    static unsigned serial = 0;
    const std::string name = "kest-refusing-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    unixPath_ = "/tmp/" + name;
    path_ = "Z:\\tmp\\" + name;
    if (!CreateDirectoryA(path_.c_str(), nullptr)) {
      why_ = "the folder " + path_ + " could not be made (error " + std::to_string(GetLastError()) + ")";
      return;
    }
    if (!chattr("+i")) {
      why_ = "chattr could not be started (error " + std::to_string(GetLastError()) + ")";
    } else if (!settle(false)) {
      why_ = "the immutable flag could not be set on " + unixPath_ + " (not root, or the file system has none)";
    } else {
      made_ = true;
    }
  }
  ~RefusingFolder() {
    if (made_ && chattr("-i")) settle(true);
    RemoveDirectoryA(path_.c_str());
  }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;

  bool made() const { return made_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "\\" + name; }

 private:
  bool chattr(const char* change) {
    std::string command = "/usr/bin/chattr " + std::string(change) + " " + unixPath_;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return false;
    // A Unix program gives no handle to wait on: settle() watches the folder.
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
  }
  // Waits until a new file is refused (or, writable again, can be made and
  // deleted); false when the folder did not change within five seconds.
  bool settle(bool writable) {
    const std::string probe = file("probe");
    for (int tries = 0; tries < 250; ++tries) {
      HANDLE made = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      const bool refused = made == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
      if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
      // The flag may come between the probe's making and its deletion: the
      // probe then stays until the flag is cleared.
      const bool deleted = DeleteFileA(probe.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
      if (writable ? made != INVALID_HANDLE_VALUE && deleted : refused || !deleted) return true;
      Sleep(20);
    }
    return false;
  }

  std::string unixPath_;
  std::string path_;
  std::string why_;
  bool made_ = false;
};
