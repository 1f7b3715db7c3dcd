// The bounds on the driver's waits and the lamp's settling time before each
// calibration measurement, read from the scanner package's settings file at
// every initialisation.
#pragma once
#include <cstdint>

struct DriverSettings {
  uint32_t deviceTimeoutMs;  // a register bit: line ready, move complete
  uint32_t paperTimeoutMs;   // a sheet in the feeder
  uint32_t settleMs;         // before each calibration measurement

  static DriverSettings load();
  static DriverSettings current;
};
