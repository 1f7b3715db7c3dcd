// The scanner controller's registers and data ports, and the analogue
// front end's registers behind them: the driver's map of the hardware.
#pragma once
#include <cstdint>

enum ControllerRegister : uint32_t {
  REG_LINE_BUFFER_BANK = 3,
  REG_CONTROL = 64,
  REG_VERTICAL_MODE = 66,
  REG_MOTOR = 67,
  REG_MOVE = 68,
  REG_STEPS_LOW = 69,
  REG_STEPS_HIGH = 70,
  REG_SENSOR = 72,
  REG_TABLE_ACCESS = 73,
  REG_LINE_STATUS = 75,
  REG_SPEED_A = 76,
  REG_SPEED_B = 77,
  REG_FRONT_END_INDEX = 80,
  REG_81 = 81,
  REG_PAIR_LOW = 82,
  REG_PAIR_HIGH = 83,
  REG_EXPOSURE = 84,  // channel n: 84 + 2 * (n - 1), low byte first
  REG_93 = 93,
  PORT_GAIN_READ = 128,
  PORT_GAIN_WRITE = 129,
  PORT_OFFSET_WRITE = 131,
  PORT_LOOKUP_WRITE = 133,
  PORT_MASK_WRITE = 137,
  PORT_LINE_DATA = 138,
  PORT_LINE_BUFFER_WRITE = 139,
  REG_FRONT_END_DATA = 145,
};

enum FrontEndRegister : uint8_t {
  FE_CHANNEL = 0,
  FE_CONFIGURATION = 1,
  FE_GAIN = 2,
  FE_OFFSET = 5,
  FE_7 = 7,
};
