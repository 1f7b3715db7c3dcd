/*
 * Opens and keeps the process's single device: a DeviceState mapped from a file on disk, so that
 * every process using the same device name works on the same memory. get() runs open() once and
 * caches the outcome. open() builds the folder, the lock, the file and the mapping in that order,
 * then takes the lock to initialise a state that does not match the expected layout. The
 * destructor undoes whatever part of this succeeded.
 */
#include "SharedDevice.h"

#include <cstdlib>
#include <memory>

#include "DeviceController.h"

namespace kest {
namespace {

std::string deviceName() {
  // An unset variable and an empty one both give "default". Other characters become underscores
  // one for one, so "my dev.1" turns into "my_dev_1", and "my_dev.1" names the same device.
  const char* env = std::getenv("KEST_DEVICE");
  std::string name = (env && *env) ? env : "default";
  // The name becomes a folder and part of object names: keep it plain.
  for (char& c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return name;
}

std::string& errorText() {
  static std::string text;
  return text;
}

}  // namespace

SharedDevice* SharedDevice::get() {
  // A failed open leaves a null pointer here for the rest of the process: later calls return null
  // without trying again, and the error text stays readable.
  static std::unique_ptr<SharedDevice> device = [] {
    std::unique_ptr<SharedDevice> d(new SharedDevice);
    if (!d->open(errorText())) d.reset();
    return d;
  }();
  return device.get();
}

const std::string& SharedDevice::lastError() { return errorText(); }

bool SharedDevice::open(std::string& error) {
  char windows[MAX_PATH];
  UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    error = "cannot find the Windows directory";
    return false;
  }
  const std::string name = deviceName();
  std::string root = std::string(windows) + "\\kestscanner";
  folder_ = root + "\\" + name + "\\";
  // The results are not checked because an existing folder also reports failure. A folder that is
  // really absent shows up when the state file is opened.
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA(folder_.c_str(), nullptr);
  sheets_.reset(new SheetFiles(folder_));

  const std::string objectName = "KestScanner." + name;
  if (!lock_.open(objectName)) {
    error = "cannot create the device lock";
    return false;
  }
  std::string statePath = folder_ + "device.state";
  file_ = CreateFileA(statePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    error = "cannot open " + statePath;
    return false;
  }
  mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READWRITE, 0, sizeof(DeviceState),
                                (objectName + ".state").c_str());
  if (!mapping_) {
    error = "cannot map " + statePath;
    return false;
  }
  state_ = static_cast<DeviceState*>(
      MapViewOfFile(mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(DeviceState)));
  if (!state_) {
    error = "cannot map " + statePath;
    return false;
  }
  // Taken before the header is looked at, so two processes starting together cannot both
  // initialise the state.
  Lock lock(*this);
  // A new file, or one written by another layout, starts as a device just
  // switched on.
  if (state_->magic != kStateMagic || state_->version != kStateVersion ||
      state_->size != sizeof(DeviceState)) {
    state_->nextHandle = 0;
    state_->nextSheetSerial = 1;
    DeviceController(*this).powerUp();
    state_->magic = kStateMagic;
    state_->version = kStateVersion;
    state_->size = sizeof(DeviceState);
  }
  return true;
}

SharedDevice::~SharedDevice() {
  sheets_.reset();
  if (state_) UnmapViewOfFile(state_);
  if (mapping_) CloseHandle(mapping_);
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

}  // namespace kest
