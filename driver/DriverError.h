// A hardware step that cannot finish (a register bit that never comes, no
// sheet) unwinds to the export, which reports the code in the status word.
#pragma once
#include <cstdint>

enum : int16_t {
  DRIVER_ERROR_NO_PAPER = -28,
  DRIVER_ERROR_NO_RESPONSE = -1000,
};

struct DriverError {
  int16_t status;
};
