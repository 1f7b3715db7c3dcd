// One TWAIN call's five arguments, packed by the data source's DS_Entry and
// handed unchanged to the engine's transfer entry points.
#pragma once
#include <cstdint>

#include "RecordLayout.h"

struct TW_IDENTITY;

#pragma pack(push, 1)
struct DsEntryArgs {
  TW_IDENTITY* origin;
  uint32_t dataGroup;
  uint16_t dataArgType;
  uint16_t message;
  void* data;  // the triplet's pData
};
#pragma pack(pop)
KEST_LAYOUT(DsEntryArgs, 16, 24);
KEST_OFFSET(DsEntryArgs, dataGroup, 4, 8);
KEST_OFFSET(DsEntryArgs, dataArgType, 8, 12);
KEST_OFFSET(DsEntryArgs, message, 10, 14);
KEST_OFFSET(DsEntryArgs, data, 12, 16);
