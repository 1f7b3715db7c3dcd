/*
 * Turns settings into byte-wide register accesses, keeping neighbouring bits where a register is
 * shared. Between such a read and its write, no other code may change that register. The last
 * channel and sensor mode are static, so all blocks share one copy.
 */
#include "RegisterBlock.h"

int RegisterBlock::lastChannel = 0;
int RegisterBlock::sensorMode = SENSOR_300_DPI;

void RegisterBlock::SetBits(uint32_t reg, uint8_t mask) {
  WriteRegister(reg, static_cast<uint8_t>(ReadRegister(reg) | mask));
}

void RegisterBlock::ClearBits(uint32_t reg, uint8_t mask) {
  WriteRegister(reg, static_cast<uint8_t>(ReadRegister(reg) & ~mask));
}

void RegisterBlock::SelectChannel(int k) {
  // Selection k -> the low nibble of register 64.
  static const int8_t nibble[] = {-1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 15};
  // Entry 0 is only a filler, since selections count from 1. The codes have gaps: selection 7
  // gives 8 and 10 gives 15.
  if (k < 1 || k > 10) return;
  uint8_t value = ReadRegister(REG_CONTROL);
  WriteRegister(REG_CONTROL, static_cast<uint8_t>((value & 0xF0) | nibble[k]));
  lastChannel = k;
}

void RegisterBlock::SetExposure(int channel, uint16_t value) {
  // Each channel has two bytes, low one first, so channel 3 starts 4 above REG_EXPOSURE. The
  // channel is not checked and must be at least 1.
  const uint32_t low = REG_EXPOSURE + 2 * (channel - 1);
  WriteRegister(low, static_cast<uint8_t>(value & 0xFF));
  WriteRegister(low + 1, static_cast<uint8_t>(value >> 8));
}

uint16_t RegisterBlock::GetExposure(int channel) {
  const uint32_t low = REG_EXPOSURE + 2 * (channel - 1);
  const uint8_t lo = ReadRegister(low);
  const uint8_t hi = ReadRegister(low + 1);
  return static_cast<uint16_t>((hi << 8) | lo);
}

void RegisterBlock::SetSensorMode(int mode) {
  if (mode == SENSOR_600_DPI)
    SetBits(REG_CONTROL, 0x10);
  else if (mode == SENSOR_300_DPI)
    ClearBits(REG_CONTROL, 0x10);
  else
    return;
  sensorMode = mode;
}

void RegisterBlock::SetVerticalMode(int mode) {
  if (mode < 1 || mode > 3) return;
  uint8_t value = ReadRegister(REG_VERTICAL_MODE);
  WriteRegister(REG_VERTICAL_MODE, static_cast<uint8_t>((value & ~0x30) | (mode << 4)));
}

// Zero only sets bit 0x20 and leaves the pair as it was. Another value clears the bit and is
// split: 480 becomes 224 low and 1 high.
void RegisterBlock::SetPair8283(uint16_t value) {
  if (value == 0) {
    SetBits(REG_CONTROL, 0x20);
    return;
  }
  ClearBits(REG_CONTROL, 0x20);
  WriteRegister(REG_PAIR_LOW, static_cast<uint8_t>(value & 0xFF));
  WriteRegister(REG_PAIR_HIGH, static_cast<uint8_t>(value >> 8));
}

void RegisterBlock::WriteFrontEnd(uint8_t index, uint8_t value) {
  uint8_t reg80 = ReadRegister(REG_FRONT_END_INDEX);
  // The index takes the upper six bits and must be written before the data, which goes to the
  // entry it selects.
  WriteRegister(REG_FRONT_END_INDEX, static_cast<uint8_t>((reg80 & 0x03) | (index << 2)));
  WriteRegister(REG_FRONT_END_DATA, value);
}

void RegisterBlock::SetTableAccess(uint8_t bit) {
  uint8_t value = ReadRegister(REG_TABLE_ACCESS);
  // 0x17 covers all four table bits, so the new choice replaces the old one.
  WriteRegister(REG_TABLE_ACCESS, static_cast<uint8_t>((value & ~0x17) | bit));
}
