// Layout checks for records that cross a library boundary or a file.
// Records are packed and little-endian; a field that holds an address is
// pointer-sized, so offsets after it differ between the 32- and 64-bit builds.
#pragma once
#include <cstddef>

#if defined(_WIN64)
#define KEST_LAYOUT(type, size32, size64) \
  static_assert(sizeof(type) == (size64), #type " size (64-bit)")
#define KEST_OFFSET(type, field, off32, off64) \
  static_assert(offsetof(type, field) == (off64), #type "." #field " offset (64-bit)")
#else
#define KEST_LAYOUT(type, size32, size64) \
  static_assert(sizeof(type) == (size32), #type " size (32-bit)")
#define KEST_OFFSET(type, field, off32, off64) \
  static_assert(offsetof(type, field) == (off32), #type "." #field " offset (32-bit)")
#endif
