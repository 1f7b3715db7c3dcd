// The contact sensor and its analogue front end, and the controller's
// correction of each sample (offset, gain, lookup table). Deterministic:
// the same state gives the same line.
//
// Raw 10-bit sample of pixel p, channel c:
//   dark[p][c] + lamp * reflectance * illum[p][c] * kFullScale
//              * exposure_c / kReferenceExposure * (1 + kGainStep * gainIndex_c)
// truncated and clamped to 0..1023, where
//   dark[p][c]    20..40, uneven from pixel to pixel;
//   illum[p][c]   channel level (R 0.96, G 1.00, B 0.92) times a fall-off
//                 towards both ends (to about 70 % at the edges, a little
//                 more for blue, a little less for green, slightly tilted)
//                 times a pixel-to-pixel ripple of +-1 %;
//   reflectance   (the sheet's pixel / 255) ^ kSheetGamma (image files are
//                 gamma-encoded), or kBackingReflectance for the white strip
//                 behind the paper path;
//   exposure_c    registers 84/85, 86/87, 88/89; gainIndex_c front-end
//                 register 2 of the channel.
// A white sheet at exposure 3600 and gain index 0 gives about 880 at the
// centre of channel 2 and about 640 at its ends.
// Correction: v = max(raw - offset, 0); v = min(v * (65536 + gain) / 65536,
// 1023); out = lookup_c[v].
#pragma once
#include <cstdint>

#include "DeviceState.h"

namespace kest {

constexpr float kFullScale = 850.0f;
constexpr float kReferenceExposure = 3600.0f;
constexpr float kGainStep = 0.05f;
constexpr float kBackingReflectance = 1.0f;  // the white reference
constexpr double kSheetGamma = 1.6;
constexpr uint32_t kSensorRowOffset = 50;  // steps from engaging a sheet to its row 0

// Renders the line the sensor sees into out; gives its length (delivered
// pixels of the mask times the selected channels). sheetRow is
// the sheet row under the sensor (R G B, sheetWidth pixels from the
// sensor's left edge) or null when the sensor sees the backing.
uint32_t renderLine(const DeviceState& state, const uint8_t* sheetRow, uint32_t sheetWidth,
                    uint8_t* out);

}  // namespace kest
