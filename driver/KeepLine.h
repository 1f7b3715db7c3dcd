// Which of the hardware's lines (or sensor pixels) to keep when `dpi` is
// taken from a stream of `base` per inch; `c` counts lines from 1.
#pragma once
#include <cstdint>

inline uint16_t keepLine(uint16_t base, uint16_t dpi, uint16_t c) {
  if (dpi == base) return 1;
  uint16_t q = 0;
  uint16_t r = dpi;
  if (dpi > base) {
    q = dpi / base;
    r = dpi % base;
  }
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(c + 2)) * r;
  return static_cast<uint16_t>(q + ((product % base) < r ? 1 : 0));
}

// keepLine repeats with a period of at most `base`, so a search for the
// first kept index that finds nothing in one period never will.
inline bool keepsAny(uint16_t base, uint16_t dpi) {
  for (uint32_t c = 1; c <= base; ++c)
    if (keepLine(base, dpi, static_cast<uint16_t>(c))) return true;
  return false;
}
