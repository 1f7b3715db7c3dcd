// How many of k destination items source item i (of n) becomes: 0 or 1 when
// reducing, q or q + 1 when enlarging; over all n items the counts add up
// to k. Spreads lines and pixels evenly.
#pragma once
#include <cstdint>

inline uint16_t LineRepeatCount(uint32_t n, uint32_t k, uint32_t i) {
  if (n == k) return 1;
  if (n == 0) return 0;
  uint32_t q = 0, r = k;
  if (k > n) {
    q = k / n;
    r = k % n;
  }
  return static_cast<uint16_t>(((r * (i + 2)) % n) < r ? q + 1 : q);
}
