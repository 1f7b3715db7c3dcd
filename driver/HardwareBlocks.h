// The lamp, the paper sensor and the motor: small blocks over a few bits.
#pragma once
#include "RegisterBlock.h"

// Creating the block already lights the lamp.
class LampSwitch : public RegisterBlock {
 public:
  enum State { ON = 1, OFF = 2 };
  LampSwitch() { On(); }
  void On();
  void Off() { ClearBits(REG_MOTOR, 0x40); }
  State Current() { return BitSet(REG_MOTOR, 0x40) ? ON : OFF; }

 private:
  DWORD onTick = 0;
};

class SensorBit : public RegisterBlock {
 public:
  enum State { PAPER = 1, NO_PAPER = 2 };
  // The bit is inverted: set means the feeder is empty.
  State Current() { return BitSet(REG_SENSOR, 0x04) ? NO_PAPER : PAPER; }
};

// A move needs a step count, the start bit and a run mode; MoveComplete then tells when it has
// ended. Creating the block cuts motor power and selects forward.
class MotorControl : public RegisterBlock {
 public:
  enum RunMode : uint8_t { STOP = 0, FEED = 1, SCAN = 2 };
  MotorControl();
  void PowerOn() { SetBits(REG_MOTOR, 0x10); }
  void PowerOff() { ClearBits(REG_MOTOR, 0x10); }
  void Stop() { SetRunMode(STOP); }
  void RunFeed();
  void RunScan() { SetRunMode(SCAN); }
  void Go() { SetBits(REG_MOVE, 0x80); }
  bool MoveComplete() { return BitSet(REG_MOVE, 0x04); }
  void Steps(uint16_t n);
  void Speed(uint8_t v);
  void Forward(bool on);

 private:
  void SetRunMode(uint8_t mode);
};
