// A per-channel curve description (bounds and gamma) that maps 10-bit
// values to 16-bit curve values.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct ToneCurve {
  struct Channel {
    uint16_t low;
    uint16_t high;
    float gamma;
  };
  int channels = 3;
  int bits = 10;
  std::array<Channel, 3> channel{};

  // The curve of channel c applied to the identity (value i at index i).
  std::vector<uint16_t> Compute(int c) const;
};
