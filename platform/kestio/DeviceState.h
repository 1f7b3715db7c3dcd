// The controller's whole state. It lives in one shared section (SharedDevice)
// so that the driver inside an application, the sensor watch program and
// kestctl all see the same device. Only fixed-width fields without pointers:
// a 32-bit and a 64-bit process may map the same section.
#pragma once
#include <cstdint>
#include "ControllerRegisters.h"
#include "RecordLayout.h"

namespace kest {

constexpr uint32_t kSensorPixels = 2550;  // 8.5 in at 300 dpi
constexpr uint32_t kChannels = 3;
constexpr uint32_t kMaxLineBytes = kSensorPixels * kChannels;
constexpr uint32_t kGainTableBytes = kSensorPixels * kChannels * 2;
constexpr uint32_t kOffsetTableBytes = kSensorPixels * kChannels;
constexpr uint32_t kLookupEntries = 1024;
constexpr uint32_t kMaskBytes = kSensorPixels;
constexpr uint32_t kRamBanks = 4;
constexpr uint32_t kRamBankBytes = 7600;
constexpr uint32_t kFifoBytes = 16384;
constexpr uint32_t kMaxSheets = 64;
constexpr uint32_t kLogEntries = 65536;
constexpr uint32_t kLogDataBytes = 4u << 20;

constexpr uint32_t kStateMagic = 0x4F495345;  // "ESIO"
constexpr uint32_t kStateVersion = 3;


enum MoveKind : uint32_t { MOVE_NONE = 0, MOVE_FEED = 1, MOVE_SCAN = 2 };

enum LogKind : uint16_t {
  LOG_REGISTER_WRITE = 1,
  LOG_BLOCK_WRITE = 2,
  LOG_LINK = 3,
  LOG_BLOCK_READ = 4,
};

// Fault bits, as the control API takes them.
enum : uint32_t {
  FAULT_BANKS = 0x0F,
  FAULT_MOVE_STUCK = 0x10,
  FAULT_NO_LINE_DATA = 0x20,
};

// A sheet in the feeder: its pixels are the raw file "sheet-<serial>.rgb"
// in the device's state folder, 300 dpi, rows top-down, R G B.
struct SheetSlot {
  uint32_t serial;
  uint32_t width;
  uint32_t height;
};

struct LogRecord {
  uint32_t sequence;
  uint16_t kind;
  uint16_t reg;
  uint32_t value;
  uint32_t dataOffset;  // in the byte ring
  uint32_t dataLength;
};

// The position of each table port inside its table; it restarts when the
// table access or channel select registers are written.
enum PortSlot : uint32_t {
  SLOT_GAIN_READ,
  SLOT_GAIN,
  SLOT_OFFSET,
  SLOT_LOOKUP,
  SLOT_MASK,
  SLOT_RAM,
  SLOT_COUNT
};

struct DeviceState {
  uint32_t magic;
  uint32_t version;
  uint32_t size;
  uint32_t nextHandle;  // kept across power cycles
  uint32_t nextSheetSerial;
  uint32_t attached;
  uint32_t faults;
  uint32_t keys;  // latched key bits of register 72 (0x40, 0x80)
  // For tests: lines the sensor produced since the count was last taken,
  // and the count at which the cable comes off by itself (0: never).
  uint32_t scanLinesCounted;
  uint32_t detachAtLine;
  // For tests: register reads served since the count was last taken.
  uint32_t registerReads;

  uint8_t registers[256];
  uint8_t frontEnd[64];  // analogue front end, last value per index
  uint8_t frontEndGain[4];
  uint8_t frontEndOffset[4];

  // Motor move; steps are counted in half steps (a 200-dpi colour line
  // moves the paper 1.5 steps).
  uint32_t moveKind;
  uint32_t moveHalfStepsLeft;
  uint32_t moveOwner;
  uint32_t acquisitionPending;
  // The driver-side handle that linked last and is still open: the driver's
  // session holds the controller until its VxD handle is closed.
  uint32_t sessionOwner;

  // Paper path: the head sheet is engaged by a feed move; it has advanced
  // sheetHalfSteps since.
  uint32_t sheetEngaged;
  uint32_t sheetHalfSteps;
  uint32_t feederCount;
  SheetSlot feeder[kMaxSheets];

  uint32_t fifoPos;
  uint32_t fifoLength;
  uint8_t fifo[kFifoBytes];

  uint32_t portPos[SLOT_COUNT];
  uint8_t gain[kGainTableBytes];
  uint8_t offset[kOffsetTableBytes];
  uint8_t lookup[kChannels][kLookupEntries];
  uint8_t mask[kMaskBytes];
  uint8_t ram[kRamBanks][kRamBankBytes];

  // Event log: a ring of records and a ring of their block bytes, oldest
  // dropped first when either is full.
  uint32_t logFirst;
  uint32_t logCount;
  uint32_t logNextSequence;
  uint32_t logDataHead;
  uint32_t logDataUsed;
  uint32_t logDropped;
  LogRecord log[kLogEntries];
  uint8_t logData[kLogDataBytes];
};
KEST_LAYOUT(DeviceState, 5581608, 5581608);

}  // namespace kest
