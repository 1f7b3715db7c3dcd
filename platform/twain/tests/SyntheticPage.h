// The page the test source delivers: a pattern that every pixel can be
// checked against, in the three pixel types.
#pragma once
#include <cstdint>

namespace synthetic {

inline void rgb(int x, int y, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>(x * 7 + y);
  out[1] = static_cast<uint8_t>(y * 5);
  out[2] = static_cast<uint8_t>((x * 3) ^ y);
}

inline uint8_t gray(int x, int y) { return static_cast<uint8_t>(x + 2 * y); }

// True for a white pixel.
inline bool white(int x, int y) { return ((x / 3 + y / 2) & 1) != 0; }

}  // namespace synthetic
