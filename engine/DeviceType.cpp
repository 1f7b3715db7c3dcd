#include "DeviceType.h"

namespace {

// The package's driver always reports 5; the session sets it on connecting.
WORD deviceType = 5;

}  // namespace

WORD GetDeviceType() { return deviceType; }

void SetDeviceType(WORD type) { deviceType = type; }
