// The device module's request side: the three exports through which a
// program's VxD requests reach the controller. Each request takes the
// device lock once.
#include <cstring>

#include "DeviceController.h"
#include "DeviceModule.h"
#include "EventLog.h"
#include "VxdRequests.h"

namespace {

// Marks a live handle. VxdIoControl and VxdClose compare it before they use the rest of the
// record.
constexpr uint32_t kHandleTag = 0x4B455354;  // "KEST"

struct DeviceHandle {
  uint32_t tag;
  // Taken from a counter in the shared state, so it tells handles apart across processes. It is
  // not zero, since zero in sessionOwner means no owner.
  uint32_t id;
  bool driverSide;  // opened as the driver's VxD, not as the sensor VxD
};

// The sensor watch program opens the device under this name; every other
// name is the driver's I/O VxD.
bool isSensorPath(const char* path) {
  // Only the part after the last backslash counts, and case does not: "C:\DRV\FEEDWAKE.VXD"
  // matches. A null path does not match, so it opens as the driver's side.
  const char* name = path ? std::strrchr(path, '\\') : nullptr;
  name = name ? name + 1 : path;
  return name && lstrcmpiA(name, "Feedwake.vxd") == 0;
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Port claim results: a move of another handle is running, or no scanner
// is attached to the port.
constexpr uint32_t kPortBusy = 1;
constexpr uint32_t kPortNoScanner = 2;

// Carries out one request; the caller must already hold the device lock, as the state is read and
// changed directly. Records are copied with memcpy, so the caller's buffers need no particular
// alignment.
BOOL serve(kest::SharedDevice& device, const DeviceHandle& deviceHandle, DWORD code, void* in,
           void* out, DWORD outSize, DWORD* returned) {
  using namespace kest;
  const uint32_t handle = deviceHandle.id;
  DeviceState& state = device.state();
  DeviceController controller(device, handle);
  switch (code) {
    case VXD_LINK: {
      if (!in) return fail(ERROR_INVALID_PARAMETER);
      uint32_t linked = state.attached ? 1 : 0;
      // Writes just this one field and leaves the rest of the caller's record alone.
      std::memcpy(static_cast<uint8_t*>(in) + offsetof(VxdLinkRecord, linked), &linked,
                  sizeof linked);
      appendLog(state, LOG_LINK, 0, linked);
      // The latest driver handle to link takes the session over from any earlier one. A sensor
      // handle, or a link to a detached scanner, leaves the owner unchanged.
      if (linked && deviceHandle.driverSide) state.sessionOwner = handle;
      return TRUE;
    }
    case VXD_NO_LINK:
      return TRUE;
    case VXD_PORT: {
      if (!in) return fail(ERROR_INVALID_PARAMETER);
      VxdPortRequest request;
      std::memcpy(&request, in, sizeof request);
      // A refused claim is still a successful request: the outcome travels in portResult while the
      // call returns TRUE. A detached scanner is tested first, so it is reported as absent and not
      // as busy.
      if (request.portCommand == VXD_PORT_CLAIM)
        request.portResult = !state.attached ? kPortNoScanner
                             : controller.portBusy() ? kPortBusy
                                                     : 0;
      else if (request.portCommand == VXD_PORT_RELEASE)
        request.portResult = 0;
      else
        return fail(ERROR_INVALID_PARAMETER);
      std::memcpy(in, &request, sizeof request);
      return TRUE;
    }
    case VXD_READ_REGISTER:
    case VXD_WRITE_REGISTER: {
      // The sender passes 4 as the size of an 8- or 12-byte record: take
      // the whole record regardless.
      if (!in) return fail(ERROR_INVALID_PARAMETER);
      if (!state.attached) return fail(ERROR_NOT_READY);
      VxdRegisterRequest request;
      std::memcpy(&request, in, sizeof request);
      auto* value = static_cast<uint8_t*>(request.valuePointer);
      // Register numbers stop at 255; 256 is refused before it reaches the controller.
      if (!value || request.registerIndex > 0xFF) return fail(ERROR_INVALID_PARAMETER);
      if (code == VXD_READ_REGISTER) {
        // Reads are only counted, while writes below are logged one by one, so frequent polling
        // does not fill the log.
        ++state.registerReads;
        *value = controller.readRegister(request.registerIndex);
      } else {
        controller.writeRegister(request.registerIndex, *value);
        appendLog(state, LOG_REGISTER_WRITE, request.registerIndex, *value);
      }
      return TRUE;
    }
    case VXD_READ_BLOCK:
    case VXD_WRITE_BLOCK: {
      if (!in) return fail(ERROR_INVALID_PARAMETER);
      if (!state.attached) return fail(ERROR_NOT_READY);
      VxdBlockRequest request;
      std::memcpy(&request, in, sizeof request);
      auto* buffer = static_cast<uint8_t*>(request.buffer);
      // A null buffer is accepted only with a byte count of zero.
      if (!buffer && request.byteCount) return fail(ERROR_INVALID_PARAMETER);
      uint32_t transferred = 0;
      bool known;
      if (code == VXD_READ_BLOCK) {
        known = controller.readBlock(request.registerIndex, buffer, request.byteCount, transferred);
        // A read logs the bytes actually transferred; a write logs the requested count together
        // with the data.
        if (known) appendLog(state, LOG_BLOCK_READ, request.registerIndex, transferred);
      } else {
        known = controller.writeBlock(request.registerIndex, buffer, request.byteCount, transferred);
        if (known)
          appendLog(state, LOG_BLOCK_WRITE, request.registerIndex, request.byteCount, buffer,
                    request.byteCount);
      }
      if (!known) return fail(ERROR_INVALID_PARAMETER);
      // The count is handed back only if the output buffer has room for a DWORD. Otherwise the
      // request still succeeds and *returned stays 0.
      if (out && outSize >= sizeof(DWORD)) {
        std::memcpy(out, &transferred, sizeof transferred);
        *returned = sizeof(DWORD);
      }
      return TRUE;
    }
    default:
      return fail(ERROR_INVALID_FUNCTION);
  }
}

}  // namespace

extern "C" {

// Exceptions are caught at each export because they must not cross the C interface; here they
// become a null handle.
void* WINAPI VxdOpen(const char* path) {
  try {
    kest::SharedDevice* device = kest::SharedDevice::get();
    if (!device) return nullptr;
    kest::SharedDevice::Lock lock(*device);
    uint32_t id = ++device->state().nextHandle;
    // After 4294967295 the counter wraps to 0, which is skipped because it stands for no owner.
    if (id == 0) id = ++device->state().nextHandle;
    return new DeviceHandle{kHandleTag, id, !isSensorPath(path)};
  } catch (...) {
    return nullptr;
  }
}

// The input size goes unused, so serve() relies on the request code alone to know the record's
// length. *returned is cleared before any check, so a failed call reports no bytes.
BOOL WINAPI VxdIoControl(void* device, DWORD code, void* in, DWORD, void* out, DWORD outSize,
                         DWORD* returned) {
  try {
    DWORD ignored = 0;
    if (!returned) returned = &ignored;
    *returned = 0;
    auto* handle = static_cast<DeviceHandle*>(device);
    kest::SharedDevice* shared = kest::SharedDevice::get();
    if (!handle || handle->tag != kHandleTag || !shared) return fail(ERROR_INVALID_HANDLE);
    kest::SharedDevice::Lock lock(*shared);
    return serve(*shared, *handle, code, in, out, outSize, returned);
  } catch (...) {
    return fail(ERROR_GEN_FAILURE);
  }
}

void WINAPI VxdClose(void* device) {
  auto* handle = static_cast<DeviceHandle*>(device);
  if (handle && handle->tag == kHandleTag) {
    try {
      if (kest::SharedDevice* shared = kest::SharedDevice::get()) {
        kest::SharedDevice::Lock lock(*shared);
        // Only the owner gives the session up; closing another handle must not end it.
        if (shared->state().sessionOwner == handle->id) shared->state().sessionOwner = 0;
      }
    } catch (...) {
    }
    // Reached even if the device could not be locked, so the handle's memory is freed in every
    // case.
    handle->tag = 0;
    delete handle;
  }
}

}  // extern "C"
