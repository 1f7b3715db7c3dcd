/*
 * Renders one line of sensor output: reflectance times light and exposure, plus a dark level, is
 * clipped to 10 bits, then corrected by the offset, gain and lookup tables. It reads the device
 * state but changes nothing in it.
 */
#include "SensorModel.h"

#include <cmath>

namespace kest {
namespace {

uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Fixed unevenness of the cells, hashed from the position so that each process builds the same
// sensor and calibration tables suit them all. Light falls off with the square of the distance
// from the centre, to 0.70 of the level at the edges in channel 0, before a tilt of 2% and a
// ripple of 1% either way; dark levels run from 20 to 40.
struct SensorCells {
  float illum[kSensorPixels][kChannels];
  uint16_t dark[kSensorPixels][kChannels];

  SensorCells() {
    const float level[kChannels] = {0.96f, 1.00f, 0.92f};
    const float falloff[kChannels] = {0.30f, 0.28f, 0.32f};
    const float centre = (kSensorPixels - 1) / 2.0f;
    for (uint32_t p = 0; p < kSensorPixels; ++p) {
      float x = (p - centre) / centre;
      for (uint32_t c = 0; c < kChannels; ++c) {
        uint32_t h = mix(p * kChannels + c + 1);
        float ripple = 1.0f + 0.01f * (static_cast<int>(h % 201) - 100) / 100.0f;
        illum[p][c] = level[c] * (1.0f - falloff[c] * x * x) * (1.0f + 0.02f * x) * ripple;
        dark[p][c] = static_cast<uint16_t>(20 + (h >> 8) % 21);
      }
    }
  }
};

const SensorCells& cells() {
  static const SensorCells instance;
  return instance;
}

bool colourSelected(const DeviceState& state) { return (state.registers[REG_CONTROL] & 0x0F) == 0x0F; }

}  // namespace

// Sheet pixels are stored as image files keep them, gamma-encoded; the
// paper's reflectance is the linear value. The exponent is the one the
// driver's output map applies, so a scanned page reads back close to its
// file.
const float* reflectanceOfLevel() {
  static const struct Table {
    float level[256];
    Table() {
      for (int v = 0; v < 256; ++v) level[v] = static_cast<float>(std::pow(v / 255.0, kSheetGamma));
    }
  } table;
  return table.level;
}

uint32_t renderLine(const DeviceState& state, const uint8_t* sheetRow, uint32_t sheetWidth,
                    uint8_t* out) {
  const SensorCells& sensor = cells();
  const bool lamp = (state.registers[REG_MOTOR] & 0x40) != 0;
  float scale[kChannels];
  for (uint32_t c = 0; c < kChannels; ++c) {
    uint32_t exposure = state.registers[REG_EXPOSURE + 2 * c] |
                        (state.registers[REG_EXPOSURE + 2 * c + 1] << 8);
    scale[c] = lamp ? kFullScale * exposure / kReferenceExposure *
                          (1.0f + kGainStep * state.frontEndGain[c])
                    : 0.0f;
  }
  // Single-channel lines use channel 1 for paper, cells and tables alike.
  const uint32_t first = colourSelected(state) ? 0 : 1;
  const uint32_t last = colourSelected(state) ? kChannels : 2;
  const float* toReflectance = reflectanceOfLevel();
  uint8_t* at = out;
  for (uint32_t p = 0; p < kSensorPixels; ++p) {
    // A masked pixel gives no bytes, so the line gets shorter.
    if (!state.mask[p]) continue;
    const bool onSheet = sheetRow && p < sheetWidth;
    for (uint32_t c = first; c < last; ++c) {
      float reflectance = onSheet ? toReflectance[sheetRow[p * 3 + c]] : kBackingReflectance;
      float sample = sensor.dark[p][c] + reflectance * sensor.illum[p][c] * scale[c];
      int raw = sample >= 1023.0f ? 1023 : static_cast<int>(sample);
      int v = raw - state.offset[p * kChannels + c];
      if (v < 0) v = 0;
      const uint8_t* g = &state.gain[(p * kChannels + c) * 2];
      // The gain word is a 16-bit fraction on top of 1: 0x8000 gives 1.5, so 400 becomes 600. The
      // limit that follows keeps the lookup index inside its 1024 entries.
      uint32_t corrected = (static_cast<uint32_t>(v) * (65536u + (g[0] | (g[1] << 8)))) >> 16;
      if (corrected > 1023) corrected = 1023;
      *at++ = state.lookup[c][corrected];
    }
  }
  return static_cast<uint32_t>(at - out);
}

}  // namespace kest
