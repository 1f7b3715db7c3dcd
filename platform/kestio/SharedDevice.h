// One device instance per machine and name: the state section backed by a
// file in "<Windows dir>\kestscanner\<name>\", and the lock that guards
// it across processes. The name comes from KEST_DEVICE ("default" when unset), so
// parallel test programs each get a device of their own.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "CrossProcessLock.h"
#include "DeviceState.h"
#include "SheetFiles.h"

namespace kest {

class SharedDevice {
 public:
  // The process's device, opened at first use; null when the state folder
  // or the section cannot be made (the reason is in lastError()).
  static SharedDevice* get();
  static const std::string& lastError();

  ~SharedDevice();
  SharedDevice(const SharedDevice&) = delete;
  SharedDevice& operator=(const SharedDevice&) = delete;

  DeviceState& state() { return *state_; }
  // The state folder, ending in a backslash.
  const std::string& folder() const { return folder_; }
  // This process's access to the sheet files (use under the lock).
  SheetFiles& sheets() { return *sheets_; }

  // Holds the device's lock for one request.
  class Lock {
   public:
    explicit Lock(SharedDevice& device) : lock_(device.lock_) { lock_.acquire(); }
    ~Lock() { lock_.release(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    CrossProcessLock& lock_;
  };

 private:
  SharedDevice() = default;
  bool open(std::string& error);

  std::string folder_;
  std::unique_ptr<SheetFiles> sheets_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  CrossProcessLock lock_;
  DeviceState* state_ = nullptr;
};

}  // namespace kest
