// The driver parameter records, kept for the life of the process.
#pragma once
#include "DriverParams.h"

extern DriverInitParams initRecord;
extern DriverCapabParams capabilityRecord;
extern DriverScanParams scanRecord;  // also carries the engine's commands 6 and 7
extern DriverReadParams readRecord;
extern DriverEndScanParams endScanRecord;
