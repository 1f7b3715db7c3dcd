/*
 * Plays the controller on the shared state: register writes start and stop moves, restart table
 * ports and trigger acquisitions, and block transfers fill the correction tables or drain the
 * FIFO. No timer runs here; reads drive a scan, since a line status read or block read that finds
 * the FIFO empty produces the next line, which uses up part of the move and advances an engaged
 * sheet. A feed completes in one go. Each fill of the FIFO replaces its contents.
 */
#include "DeviceController.h"

#include <algorithm>
#include <cstring>

#include "EventLog.h"
#include "SensorModel.h"

namespace kest {
namespace {

// A scan move that starts after an acquisition start finds the tail of a
// line the sensor had already clocked out in the FIFO; the reader's drain
// eats it.
constexpr uint32_t kPartialLineBytes = 48;

constexpr uint8_t kMoveComplete = 0x04;
constexpr uint8_t kPaperEmpty = 0x04;
constexpr uint8_t kKeyBits = 0xC0;
constexpr uint8_t kLineEmpty = 0x01;
constexpr uint8_t kAcquisitionStart = 0x80;
constexpr uint8_t kMotorPower = 0x10;

constexpr uint8_t kAccessGain = 0x01;
constexpr uint8_t kAccessOffset = 0x02;
constexpr uint8_t kAccessLookup = 0x04;
constexpr uint8_t kAccessMask = 0x10;

// The mode bits have the values of MoveKind, so callers pass them on as the kind. 0x11 is a feed,
// 0x12 a scan; 0x02 lacks motor power.
bool moving(uint8_t motor) {
  uint8_t mode = motor & 3;
  return (motor & kMotorPower) && (mode == MOVE_FEED || mode == MOVE_SCAN);
}

// Takes only what still fits, so a full table accepts nothing. With 15000 of the 15300 gain bytes
// written, a block of 512 has 300 taken.
uint32_t copyIn(uint8_t* table, uint32_t size, uint32_t& pos, const uint8_t* data, uint32_t count) {
  uint32_t n = pos < size ? std::min(count, size - pos) : 0;
  std::memcpy(table + pos, data, n);
  pos += n;
  return n;
}

}  // namespace

DeviceController::DeviceController(SharedDevice& device, uint32_t handle)
    : device_(device), state_(device.state()), handle_(handle) {}

void DeviceController::powerUp() {
  DeviceState& s = state_;
  emptyFeeder();
  s.attached = 1;
  s.faults = 0;
  s.keys = 0;
  s.scanLinesCounted = 0;
  s.detachAtLine = 0;
  s.registerReads = 0;
  std::memset(s.registers, 0, sizeof s.registers);
  std::memset(s.frontEnd, 0, sizeof s.frontEnd);
  std::memset(s.frontEndGain, 0, sizeof s.frontEndGain);
  std::memset(s.frontEndOffset, 0, sizeof s.frontEndOffset);
  s.moveKind = MOVE_NONE;
  s.moveHalfStepsLeft = 0;
  s.moveOwner = 0;
  s.acquisitionPending = 0;
  s.sessionOwner = 0;
  s.fifoPos = 0;
  s.fifoLength = 0;
  std::memset(s.portPos, 0, sizeof s.portPos);
  std::memset(s.gain, 0, sizeof s.gain);
  std::memset(s.offset, 0, sizeof s.offset);
  // A linear 10- to 8-bit map until the driver loads its own.
  for (uint32_t c = 0; c < kChannels; ++c)
    for (uint32_t i = 0; i < kLookupEntries; ++i) s.lookup[c][i] = static_cast<uint8_t>(i / 4);
  std::memset(s.mask, 1, sizeof s.mask);
  std::memset(s.ram, 0, sizeof s.ram);
  clearLog(s);
}

uint8_t DeviceController::peekRegister(uint32_t reg) const {
  const DeviceState& s = state_;
  uint8_t v = s.registers[reg & 0xFF];
  const bool stuck = (s.faults & FAULT_MOVE_STUCK) != 0;
  switch (reg) {
    case REG_MOVE:
      return (v & ~kMoveComplete) | (s.moveKind == MOVE_NONE && !stuck ? kMoveComplete : 0);
    case REG_SENSOR:
      return (v & ~(kPaperEmpty | kKeyBits)) | (s.feederCount == 0 ? kPaperEmpty : 0) |
             (s.keys & kKeyBits);
    case REG_LINE_STATUS: {
      bool empty = s.fifoLength == 0 || (s.faults & FAULT_NO_LINE_DATA);
      return (v & ~kLineEmpty) | (empty ? kLineEmpty : 0);
    }
    default:
      return v;
  }
}

uint8_t DeviceController::readRegister(uint32_t reg) {
  DeviceState& s = state_;
  switch (reg) {
    case REG_MOVE:
      // The feed motor has run its steps by the time anyone looks.
      if (s.moveKind == MOVE_FEED && !(s.faults & FAULT_MOVE_STUCK)) finishFeed();
      return peekRegister(reg);
    case REG_SENSOR: {
      uint8_t v = peekRegister(reg);
      s.keys = 0;
      return v;
    }
    case REG_LINE_STATUS: {
      uint8_t v = peekRegister(reg);
      // Empty now; the next line is ready for the following look.
      if (s.fifoLength == 0 && !(s.faults & FAULT_NO_LINE_DATA) && scanLinesLeft()) produceLine();
      return v;
    }
    case PORT_LINE_DATA:
    case PORT_GAIN_READ: {
      uint8_t byte = 0;
      uint32_t transferred = 0;
      // Unlike a block read, a single-byte read does not run the scan on; a look at the line
      // status has to fill the FIFO first.
      if (reg == PORT_LINE_DATA && s.fifoLength == 0) return 0;
      readBlock(reg, &byte, 1, transferred);
      return byte;
    }
    default:
      return peekRegister(reg);
  }
}

void DeviceController::writeRegister(uint32_t reg, uint8_t value) {
  DeviceState& s = state_;
  // The old value tells a mode change from a rewrite. The new one is stored first because the
  // handlers below read their settings from the registers.
  const uint8_t old = s.registers[reg & 0xFF];
  s.registers[reg & 0xFF] = value;
  switch (reg) {
    case REG_LINE_BUFFER_BANK:
      s.portPos[SLOT_RAM] = 0;
      break;
    case REG_CONTROL:
    case REG_TABLE_ACCESS:
      restartTablePorts();
      break;
    case REG_MOTOR:
      // From 0x11 to 0x12 the feed is stopped first, so its steps reach the sheet's position
      // before the scan begins. Writing 0x52 during that scan leaves it running. After a scan runs
      // out, the mode must change or power drop before another can start.
      if (moving(value) && (!moving(old) || (old & 3) != (value & 3))) {
        if (s.moveKind != MOVE_NONE) stopMove();
        startMove(value & 3);
      } else if (!moving(value) && s.moveKind != MOVE_NONE) {
        stopMove();
      }
      break;
    case REG_LINE_STATUS:
      if (value & kAcquisitionStart) acquisitionStart();
      break;
    case REG_FRONT_END_DATA: {
      // Six bits of index stay inside the array. The last value at index 0 picks the channel for
      // indexes 2 and 5, so it must be written before them: 0x80 gives channel 2, 0xC0 gives 3,
      // which is none.
      uint32_t index = s.registers[REG_FRONT_END_INDEX] >> 2;
      s.frontEnd[index] = value;
      uint32_t channel = s.frontEnd[0] / 64;
      if (channel < kChannels && index == 2) s.frontEndGain[channel] = value;
      if (channel < kChannels && index == 5) s.frontEndOffset[channel] = value;
      break;
    }
    default:
      break;
  }
}

bool DeviceController::readBlock(uint32_t port, uint8_t* buffer, uint32_t count,
                                 uint32_t& transferred) {
  DeviceState& s = state_;
  transferred = 0;
  if (port == PORT_GAIN_READ) {
    if (!(s.registers[REG_TABLE_ACCESS] & kAccessGain)) return true;
    uint32_t& pos = s.portPos[SLOT_GAIN_READ];
    transferred = pos < kGainTableBytes ? std::min(count, kGainTableBytes - pos) : 0;
    std::memcpy(buffer, s.gain + pos, transferred);
    pos += transferred;
    return true;
  }
  if (port != PORT_LINE_DATA) return false;
  // Crosses line boundaries until the count is met or the scan runs out. A fully masked line adds
  // no bytes, but the loop still ends, because each line uses up at least one half step of the
  // move.
  while (transferred < count) {
    if (s.fifoLength == 0) {
      if (!scanLinesLeft()) break;
      produceLine();
      continue;
    }
    uint32_t n = std::min(count - transferred, s.fifoLength);
    std::memcpy(buffer + transferred, s.fifo + s.fifoPos, n);
    s.fifoPos += n;
    s.fifoLength -= n;
    transferred += n;
  }
  return true;
}

bool DeviceController::writeBlock(uint32_t port, const uint8_t* data, uint32_t count,
                                  uint32_t& transferred) {
  DeviceState& s = state_;
  const uint8_t access = s.registers[REG_TABLE_ACCESS];
  transferred = 0;
  switch (port) {
    case PORT_GAIN_WRITE:
      if (access & kAccessGain)
        transferred = copyIn(s.gain, kGainTableBytes, s.portPos[SLOT_GAIN], data, count);
      return true;
    case PORT_OFFSET_WRITE:
      if (access & kAccessOffset)
        transferred = copyIn(s.offset, kOffsetTableBytes, s.portPos[SLOT_OFFSET], data, count);
      return true;
    case PORT_MASK_WRITE:
      if (access & kAccessMask)
        transferred = copyIn(s.mask, kMaskBytes, s.portPos[SLOT_MASK], data, count);
      return true;
    case PORT_LOOKUP_WRITE: {
      if (!(access & kAccessLookup)) return true;
      // Nibbles 8, 9, 10 address channel 1, 2, 3; 15 all of them at once.
      uint32_t nibble = s.registers[REG_CONTROL] & 0x0F;
      uint32_t first = nibble == 15 ? 0 : nibble - 8;
      uint32_t last = nibble == 15 ? kChannels : nibble - 7;
      if (nibble != 15 && (nibble < 8 || nibble > 10)) return true;
      for (uint32_t c = first; c < last; ++c) {
        // A copy of the position, so that a broadcast writes all channels from the same place and
        // the port moves on once. With nibble 15, 1024 bytes fill all three tables and transferred
        // is 1024, not 3072.
        uint32_t pos = s.portPos[SLOT_LOOKUP];
        transferred = copyIn(s.lookup[c], kLookupEntries, pos, data, count);
      }
      s.portPos[SLOT_LOOKUP] += transferred;
      return true;
    }
    case PORT_LINE_BUFFER_WRITE: {
      uint32_t bank = s.registers[REG_LINE_BUFFER_BANK] >> 6;
      transferred = copyIn(s.ram[bank], kRamBankBytes, s.portPos[SLOT_RAM], data, count);
      return true;
    }
    default:
      return false;
  }
}

bool DeviceController::portBusy() const {
  if (state_.sessionOwner != 0 && state_.sessionOwner != handle_) return true;
  return state_.moveKind != MOVE_NONE && state_.moveOwner != handle_;
}

void DeviceController::emptyFeeder() {
  DeviceState& s = state_;
  for (uint32_t i = 0; i < s.feederCount && i < kMaxSheets; ++i)
    device_.sheets().remove(s.feeder[i].serial);
  s.feederCount = 0;
  s.sheetEngaged = 0;
  s.sheetHalfSteps = 0;
}

bool DeviceController::scanLinesLeft() const {
  return state_.moveKind == MOVE_SCAN && state_.moveHalfStepsLeft > 0;
}

uint32_t DeviceController::halfStepsPerLine() const {
  // Colour lines come at 100, 200 or 300 a inch by the vertical mode,
  // single-channel lines always at 300.
  if ((state_.registers[REG_CONTROL] & 0x0F) != 0x0F) return 2;
  // Two half steps are one 300-dpi row. Starting from half step 0 at 200 dpi, lines fall on rows
  // 0, 1, 3 and 4 before the sensor offset is taken off, as 3 / 2 rounds down to 1.
  switch ((state_.registers[REG_VERTICAL_MODE] >> 4) & 3) {
    case 1:
      return 6;
    case 2:
      return 3;
    default:
      return 2;
  }
}

void DeviceController::startMove(uint32_t kind) {
  DeviceState& s = state_;
  uint32_t steps = s.registers[REG_STEPS_LOW] | (s.registers[REG_STEPS_HIGH] << 8);
  s.moveKind = kind;
  s.moveHalfStepsLeft = steps * 2;
  s.moveOwner = handle_;
  if (kind == MOVE_FEED) {
    if (!s.sheetEngaged && s.feederCount > 0) {
      s.sheetEngaged = 1;
      s.sheetHalfSteps = 0;
    }
    // A feed leaves the FIFO and a pending acquisition start alone, so that start still counts for
    // the scan that follows.
    return;
  }
  s.fifoPos = 0;
  s.fifoLength = 0;
  if (s.acquisitionPending) queuePartialLine();
  s.acquisitionPending = 0;
  // A scan of no steps would never produce the line that ends it, so it is ended here, which also
  // ejects an engaged sheet.
  if (steps == 0) stopMove();
}

void DeviceController::stopMove() {
  DeviceState& s = state_;
  if (s.moveKind == MOVE_FEED) {
    if (!(s.faults & FAULT_MOVE_STUCK)) finishFeed();
  } else if (s.moveKind == MOVE_SCAN && s.sheetEngaged) {
    // The motor carries the sheet out of the path.
    ejectSheet();
  }
  s.moveKind = MOVE_NONE;
  s.moveHalfStepsLeft = 0;
}

void DeviceController::finishFeed() {
  DeviceState& s = state_;
  if (s.sheetEngaged) s.sheetHalfSteps += s.moveHalfStepsLeft;
  s.moveKind = MOVE_NONE;
  s.moveHalfStepsLeft = 0;
}

void DeviceController::ejectSheet() {
  DeviceState& s = state_;
  if (s.feederCount > 0) {
    device_.sheets().remove(s.feeder[0].serial);
    std::memmove(s.feeder, s.feeder + 1, (s.feederCount - 1) * sizeof(SheetSlot));
    --s.feederCount;
  }
  s.sheetEngaged = 0;
  s.sheetHalfSteps = 0;
}

void DeviceController::acquisitionStart() {
  DeviceState& s = state_;
  s.fifoPos = 0;
  s.fifoLength = 0;
  s.portPos[SLOT_RAM] = 0;
  if (s.moveKind == MOVE_SCAN) {
    queuePartialLine();
    return;
  }
  // Makes the next scan move begin with a partial line. That move empties the FIFO, so RAM bytes
  // not read by then are dropped.
  s.acquisitionPending = 1;
  // Stopped, the controller plays its line-buffer RAM back through the FIFO.
  if ((s.registers[REG_MOTOR] & 3) == 0) loadRamIntoFifo();
}

// Null makes the line show the backing instead of paper: no sheet is engaged, its leading edge is
// still before the sensor (a negative row), its end has passed, or its pixels cannot be had.
const uint8_t* DeviceController::sheetRowUnderSensor(uint32_t& width) {
  DeviceState& s = state_;
  if (!s.sheetEngaged || s.feederCount == 0) return nullptr;
  const SheetSlot& sheet = s.feeder[0];
  int64_t row = int64_t(s.sheetHalfSteps / 2) - kSensorRowOffset;
  if (row < 0 || row >= int64_t(sheet.height)) return nullptr;
  const uint8_t* pixels = device_.sheets().pixels(sheet);
  if (!pixels) return nullptr;
  width = sheet.width;
  return pixels + uint64_t(row) * sheet.width * 3;
}

void DeviceController::produceLine() {
  DeviceState& s = state_;
  uint32_t width = 0;
  const uint8_t* row = sheetRowUnderSensor(width);
  s.fifoPos = 0;
  s.fifoLength = renderLine(s, row, width, s.fifo);
  if (++s.scanLinesCounted == s.detachAtLine) {
    s.attached = 0;
    s.detachAtLine = 0;
  }
  // The last line takes whatever is left: 100 steps at 200 dpi are 200 half steps, so 66 lines of
  // 3 and a 67th of 2.
  uint32_t step = std::min(halfStepsPerLine(), s.moveHalfStepsLeft);
  s.moveHalfStepsLeft -= step;
  if (s.sheetEngaged) s.sheetHalfSteps += step;
  // Comes last, since it may remove the sheet whose pixels were just rendered. The line itself
  // stays in the FIFO and can still be read.
  if (s.moveHalfStepsLeft == 0) stopMove();
}

// Of a full colour line of 7650 bytes the last 48, or 16 pixels, are kept. The paper does not move
// and no line is counted.
void DeviceController::queuePartialLine() {
  DeviceState& s = state_;
  uint8_t line[kMaxLineBytes];
  uint32_t width = 0;
  const uint8_t* row = sheetRowUnderSensor(width);
  uint32_t length = renderLine(s, row, width, line);
  uint32_t n = std::min(length, kPartialLineBytes);
  std::memcpy(s.fifo, line + length - n, n);
  s.fifoPos = 0;
  s.fifoLength = n;
}

// Fault bit n belongs to bank n, so 0x04 corrupts bank 2 at bytes 17, 114, 211 and on. The bank
// itself keeps what was written.
void DeviceController::loadRamIntoFifo() {
  DeviceState& s = state_;
  uint32_t bank = s.registers[REG_LINE_BUFFER_BANK] >> 6;
  std::memcpy(s.fifo, s.ram[bank], kRamBankBytes);
  // A bad bank loses a bit here and there.
  if (s.faults & (1u << bank))
    for (uint32_t i = bank * 7 + 3; i < kRamBankBytes; i += 97) s.fifo[i] ^= 0x24;
  s.fifoPos = 0;
  s.fifoLength = kRamBankBytes;
}

void DeviceController::restartTablePorts() {
  for (uint32_t slot = 0; slot < SLOT_COUNT; ++slot)
    if (slot != SLOT_RAM) state_.portPos[slot] = 0;
}

}  // namespace kest
