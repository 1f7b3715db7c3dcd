/*
 * Keeps the log as two rings in the shared state, one of fixed-size records and one of their
 * bytes, which advance together. Appending evicts from the old end until both have room, so a
 * record's stored bytes stay whole as long as the record is kept.
 */
#include "EventLog.h"

#include <algorithm>
#include <cstring>

namespace kest {
namespace {

// Copies in two parts when the range runs past the end of the ring; otherwise the second part is
// empty.
void copyRing(const uint8_t* ring, uint32_t start, uint8_t* to, uint32_t length) {
  uint32_t first = std::min(length, kLogDataBytes - start);
  std::memcpy(to, ring + start, first);
  std::memcpy(to + first, ring, length - first);
}

}  // namespace

void clearLog(DeviceState& state) {
  state.logFirst = 0;
  state.logCount = 0;
  state.logNextSequence = 1;
  state.logDataHead = 0;
  state.logDataUsed = 0;
  state.logDropped = 0;
}

void appendLog(DeviceState& state, uint16_t kind, uint32_t reg, uint32_t value, const void* data,
               uint32_t length) {
  length = std::min(length, data ? kLogDataBytes : 0u);
  // The length is at most the whole ring, so the loop ends at the latest with an empty log. One
  // large block can push out many records, whose bytes are freed with them from the head.
  while (state.logCount == kLogEntries || state.logDataUsed + length > kLogDataBytes) {
    const LogRecord& oldest = state.log[state.logFirst];
    state.logDataHead = (state.logDataHead + oldest.dataLength) % kLogDataBytes;
    state.logDataUsed -= oldest.dataLength;
    state.logFirst = (state.logFirst + 1) % kLogEntries;
    --state.logCount;
    ++state.logDropped;
  }
  LogRecord& record = state.log[(state.logFirst + state.logCount) % kLogEntries];
  record.sequence = state.logNextSequence++;
  record.kind = kind;
  record.reg = static_cast<uint16_t>(reg);
  record.value = value;
  uint32_t at = (state.logDataHead + state.logDataUsed) % kLogDataBytes;
  record.dataOffset = at;
  record.dataLength = length;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t first = std::min(length, kLogDataBytes - at);
  if (length) {
    std::memcpy(state.logData + at, bytes, first);
    std::memcpy(state.logData, bytes + first, length - first);
  }
  state.logDataUsed += length;
  ++state.logCount;
}

bool readLog(const DeviceState& state, uint32_t index, LogRecord& record, void* data,
             uint32_t capacity) {
  if (index >= state.logCount) return false;
  record = state.log[(state.logFirst + index) % kLogEntries];
  if (data && capacity)
    copyRing(state.logData, record.dataOffset, static_cast<uint8_t*>(data),
             std::min(capacity, record.dataLength));
  return true;
}

}  // namespace kest
