/*
 * Switches the lamp and the motor through bits of shared registers. Lamp, motor power and run mode
 * all sit in REG_MOTOR, so changes there are read-modify-write and leave the other block's bits as
 * they were.
 */
#include "HardwareBlocks.h"

void LampSwitch::On() {
  if (Current() == OFF) onTick = GetTickCount();
  SetBits(REG_MOTOR, 0x40);
}

MotorControl::MotorControl() {
  PowerOff();
  ClearBits(REG_MOVE, 0x02);
  SetBits(REG_MOVE, 0x01);
}

void MotorControl::SetRunMode(uint8_t mode) {
  uint8_t value = ReadRegister(REG_MOTOR);
  WriteRegister(REG_MOTOR, static_cast<uint8_t>((value & ~0x03) | mode));
}

void MotorControl::RunFeed() {
  PowerOn();
  SetRunMode(FEED);
}

void MotorControl::Steps(uint16_t n) {
  Stop();
  Go();
  // For 3340 steps the low byte is 12 and the high byte 13.
  WriteRegister(REG_STEPS_LOW, static_cast<uint8_t>(n & 0xFF));
  WriteRegister(REG_STEPS_HIGH, static_cast<uint8_t>(n >> 8));
}

void MotorControl::Speed(uint8_t v) {
  WriteRegister(REG_SPEED_A, v);
  WriteRegister(REG_SPEED_B, v);
}

void MotorControl::Forward(bool on) {
  if (on)
    SetBits(REG_MOVE, 0x01);
  else
    ClearBits(REG_MOVE, 0x01);
}
