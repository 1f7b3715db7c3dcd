/*
 * Builds a table with one output per input value: 0 below low, the top value from high on, and an
 * identity or gamma curve between.
 */
#include "ToneCurve.h"

#include <cmath>

std::vector<uint16_t> ToneCurve::Compute(int c) const {
  const uint32_t size = 1u << bits;
  const double top = size - 1;
  const Channel& ch = channel[c];
  std::vector<uint16_t> curve(size);
  for (uint32_t i = 0; i < size; ++i) {
    if (i < ch.low) {
      curve[i] = 0;
    } else if (i >= ch.high) {
      curve[i] = static_cast<uint16_t>(top);
    } else if (ch.gamma == 1.0f) {
      curve[i] = static_cast<uint16_t>(i);
    } else {
      // Gamma spans the full range, not low to high: with 10 bits and gamma 2, input 256 gives
      // 511.
      const float v = static_cast<float>(top * std::pow(i / top, 1.0 / ch.gamma));
      curve[i] = v < 0 ? 0 : v > top ? static_cast<uint16_t>(top) : static_cast<uint16_t>(v);
    }
  }
  return curve;
}
