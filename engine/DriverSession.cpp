/*
 * Gives the shared driver records their storage, value-initialised at load.
 */
#include "DriverSession.h"

DriverInitParams initRecord{};
DriverCapabParams capabilityRecord{};
DriverScanParams scanRecord{};
DriverReadParams readRecord{};
DriverEndScanParams endScanRecord{};
