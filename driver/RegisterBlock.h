// Register operations shared by every hardware block: read-modify-write of
// bits, channel select, exposures, sensor and vertical mode, front end.
#pragma once
#include "DeviceAccess.h"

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

// Channel selections (register 64 low nibble through the table below).
enum : int {
  CHANNEL_LOOKUP_1 = 7,
  CHANNEL_LOOKUP_2 = 8,  // also the grey page's channel
  CHANNEL_LOOKUP_3 = 9,
  CHANNEL_ALL = 10,
};

enum SensorMode : int { SENSOR_600_DPI = 1, SENSOR_300_DPI = 2 };

enum TableAccess : uint8_t {
  TABLE_GAIN = 0x01,
  TABLE_OFFSET = 0x02,
  TABLE_LOOKUP = 0x04,
  TABLE_MASK = 0x10,
};

class RegisterBlock : public DeviceAccess {
 public:
  void SetBits(uint32_t reg, uint8_t mask);
  void ClearBits(uint32_t reg, uint8_t mask);
  bool BitSet(uint32_t reg, uint8_t mask) { return (ReadRegister(reg) & mask) != 0; }

  void SelectChannel(int k);
  void SetExposure(int channel, uint16_t value);
  uint16_t GetExposure(int channel);
  void SetSensorMode(int mode);
  void SetVerticalMode(int mode);
  void SetPair8283(uint16_t value);
  void WriteFrontEnd(uint8_t index, uint8_t value);
  bool LineStatus() { return BitSet(REG_LINE_STATUS, 0x01); }
  void StartAcquisition() { SetBits(REG_LINE_STATUS, 0x80); }
  void SetTableAccess(uint8_t bit);

  static int LastChannel() { return lastChannel; }
  static int CurrentSensorMode() { return sensorMode; }

 private:
  static int lastChannel;
  static int sensorMode;
};
