// The device's record of what was done to it: register writes, block
// writes with their bytes, link requests and block reads (without bytes).
// Bounded: when the record ring or the byte ring is full the oldest
// entries go, and the sequence numbers show the gap.
#pragma once
#include <cstdint>

#include "DeviceState.h"

namespace kest {

void clearLog(DeviceState& state);
void appendLog(DeviceState& state, uint16_t kind, uint32_t reg, uint32_t value,
               const void* data = nullptr, uint32_t length = 0);
// Entry index (0 the oldest kept); copies up to capacity bytes of its data.
bool readLog(const DeviceState& state, uint32_t index, LogRecord& record, void* data,
             uint32_t capacity);

}  // namespace kest
