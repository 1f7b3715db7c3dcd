// Register operations shared by every hardware block: read-modify-write of
// bits, channel select, exposures, sensor and vertical mode, front end.
#pragma once
#include "ControllerRegisters.h"
#include "DeviceAccess.h"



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
  void StartAcquisition() { SetBits(REG_LINE_STATUS, 0x80); }
  void SetTableAccess(uint8_t bit);


 private:
  static int lastChannel;
  static int sensorMode;
};
