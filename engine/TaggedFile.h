// The header that marks the package's own data files (job, preset and
// calibration files): "Tarv" and a type word. Readers look only at those.
#pragma once
#include <windows.h>

#include <cstdint>

#include "RecordLayout.h"

enum : uint16_t {
  TAGGED_FILE_JOB = 10,  // job and preset files
  TAGGED_FILE_CALIBRATION = 62,
  TAGGED_FILE_VALUE16 = 16,
  TAGGED_FILE_JOB_MARK = 242,
  TAGGED_FILE_CALIBRATION_MARK = 22555,
};

#pragma pack(push, 1)
struct TaggedFileHeader {
  char tag[5];  // "Tarv" and its terminating zero
  uint8_t unused5[3];
  uint16_t type;
  uint16_t value16;  // always 16
  uint16_t mark;     // 242 job and preset files, 22555 calibration
  uint8_t unused14[10];
};
#pragma pack(pop)
KEST_LAYOUT(TaggedFileHeader, 24, 24);
KEST_OFFSET(TaggedFileHeader, type, 8, 8);
KEST_OFFSET(TaggedFileHeader, value16, 10, 10);
KEST_OFFSET(TaggedFileHeader, mark, 12, 12);

// A header of the given type and mark with every meaningless byte zero.
TaggedFileHeader MakeTaggedFileHeader(uint16_t type, uint16_t mark);

// 1 when the file exists, starts with "Tarv" and its zero, and carries the
// type word at offset 8; else 0.
int CheckFileTag(const char* path, uint16_t type);
