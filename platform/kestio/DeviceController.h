// What the controller does when it is spoken to: register reads and writes,
// block transfers through its ports, the motor moving the paper, the line
// FIFO, the line-buffer RAM and the correction tables. Works on the shared
// state; the caller holds the device lock.
//
// How the machine behaves where its users do not say:
// - A move starts when register 67 enters run mode feed or scan with motor
//   power on (from another mode or from power off); stop or power off ends
//   it. Steps are latched from registers 69/70 at the start.
// - A feed move engages the head sheet and has run its steps by the next
//   read of register 68. A scan move runs one line at a time as lines are
//   produced; when it runs out or is stopped with a sheet engaged, the
//   sheet leaves the path (and the feeder). Scan moves with no sheet
//   engaged (calibration) see the white strip and move no paper.
// - The direction bit (68 bit 0) and the motor speed are not modelled.
// - Table ports take bytes only while their access bit in register 73 is
//   set; each table is written from its start again after register 73 or
//   64 is written. Lookup writes with a channel nibble other than 8, 9, 10
//   or 15 go nowhere.
// - The sensor has 2550 pixels; register 64 bit 4 (the 600-dpi sensor) is
//   kept but does not change the line.
#pragma once
#include <cstdint>

#include "SharedDevice.h"

namespace kest {

class DeviceController {
 public:
  // handle: the device handle on whose behalf the controller acts (0 for
  // the control side); it owns the moves it starts.
  explicit DeviceController(SharedDevice& device, uint32_t handle = 0);

  // Power cycle: registers and tables to their power-up values, feeder
  // empty, log cleared, faults off, attached.
  void powerUp();

  // A read through a device handle: clears latched keys, completes a feed
  // move, makes the next line ready.
  uint8_t readRegister(uint32_t reg);
  // The value a read would give, without any of a read's effects.
  uint8_t peekRegister(uint32_t reg) const;
  void writeRegister(uint32_t reg, uint8_t value);
  // Block transfers; false when the register is no port for that direction.
  bool readBlock(uint32_t port, uint8_t* buffer, uint32_t count, uint32_t& transferred);
  bool writeBlock(uint32_t port, const uint8_t* data, uint32_t count, uint32_t& transferred);

  // Another handle's move is running, or a driver session holds the
  // controller: the port is not to be claimed.
  bool portBusy() const;
  bool moveRunning() const { return state_.moveKind != MOVE_NONE; }
  void emptyFeeder();

 private:
  bool scanLinesLeft() const;
  uint32_t halfStepsPerLine() const;
  void startMove(uint32_t kind);
  void stopMove();
  void finishFeed();
  void ejectSheet();
  void acquisitionStart();
  void produceLine();
  void queuePartialLine();
  void loadRamIntoFifo();
  void restartTablePorts();
  const uint8_t* sheetRowUnderSensor(uint32_t& width);

  SharedDevice& device_;
  DeviceState& state_;
  uint32_t handle_;
};

}  // namespace kest
