// Shading calibration, white balance, the pixel mask and the lookup tables:
// measured and uploaded before the first line of every page.
#include <algorithm>

#include "DriverSettings.h"
#include "ScannerController.h"
#include "ToneCurve.h"

namespace {
const uint8_t FRONT_END_CHANNELS[3] = {0, 64, 128};
const uint16_t WHITE_EXPOSURE_COLOUR = 3600;
const uint16_t WHITE_EXPOSURE_GREY = 4200;
// 25 bins of 100 pixels starting at pixel 50 end exactly at the last of the 2550 sensor pixels.
const uint32_t BIN_FIRST_PIXEL = 50;
const uint32_t BIN_PIXELS = 100;
const uint32_t BINS = 25;

// The wide signed argument lets a subtraction go below zero and be clamped to 0 instead of
// wrapping round to a large exposure.
uint16_t clampExposure(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535));
}
}  // namespace

// Keeps the lowest 256 of the 1024 input levels at full resolution and holds the rest at 255: 40
// stays 40, 300 becomes 255.
uint8_t darkMap(uint32_t i) { return static_cast<uint8_t>(std::min<uint32_t>(i, 255)); }

// Spreads the upper half of the 10-bit range over a byte: 512 gives 0, 600 gives 44 and 1023 gives
// 255.
uint8_t whiteMap(uint32_t i) { return i >= 512 ? static_cast<uint8_t>((i - 512) / 2) : 0; }

// Undoes whiteMap (2 * white + 512), takes the offset off and returns the part above 1 of the gain
// that lifts the result to 1024, in 1/65536 steps. White 200 with offset 20 gives h = 893, gain
// 1.1467 and fraction 9613. For white from 0 up, h is at least 258, so the division is defined; h
// of 512 or less saturates.
uint16_t gainFraction(uint32_t white, uint8_t offset) {
  const int h = 2 * static_cast<int>(white) - offset + 513;
  const double j = 1024.0 / h - 1.0;
  if (j >= 1.0) return 0xFFFF;
  if (j <= 0.0) return 0;
  return static_cast<uint16_t>(j * 65536.0);
}

// Falls from 20 for a black signal to 0 at full scale: 128 gives 20 - 10.04, cut to 9. m must not
// exceed 255, or the result would be negative before the cast.
uint8_t frontEndGainIndex(uint32_t m) {
  if (m == 0) return 20;
  const double ratio = 255.0 / m;
  return static_cast<uint8_t>(20.0 - 20.0 / ratio);
}

// Zeroes offset and gain and asks for the full sensor width at 300 dpi, so a measurement is not
// altered by the corrections of the page before. The lookup tables are left as they are.
void ScannerController::resetTables() {
  SetVerticalMode(3);
  motor->Speed(0);
  mask->Build(0, SENSOR_PIXELS, 300);
  mask->Upload();
  std::fill(offset->bytes.begin(), offset->bytes.end(), 0);
  offset->Upload();
  std::fill(gain->bytes.begin(), gain->bytes.end(), 0);
  gain->Upload();
}

// Returns the average of k lines for each byte of the sensor line, rounded down. k must be at
// least 1, as it is the divisor.
std::vector<uint32_t> ScannerController::measureLines(uint16_t steps, int k, bool lampOffAfterStart) {
  StartAcquisition();
  if (lampOffAfterStart) lamp->Off();
  motor->Steps(steps);
  motor->Go();
  motor->RunScan();
  drainLineStream();
  waitLineReady();
  Sleep(DriverSettings::current.settleMs);
  std::vector<uint8_t> line(SENSOR_LINE_BYTES);
  // This line is overwritten by the first read of the loop, so it does not enter the average.
  readLine(SENSOR_LINE_BYTES, line.data());
  std::vector<uint32_t> sum(SENSOR_LINE_BYTES, 0);
  for (int n = 0; n < k; ++n) {
    readLine(SENSOR_LINE_BYTES, line.data());
    for (uint32_t i = 0; i < SENSOR_LINE_BYTES; ++i) sum[i] += line[i];
  }
  for (auto& v : sum) v /= k;
  return sum;
}

void ScannerController::measureWhiteBalance(const ScanGeometry& g) {
  for (uint8_t select : FRONT_END_CHANNELS) {
    WriteFrontEnd(FE_CHANNEL, select);
    WriteFrontEnd(FE_OFFSET, 0);
    WriteFrontEnd(FE_GAIN, 0);
  }
  motor->Stop();
  lamp->On();
  resetTables();
  SelectChannel(CHANNEL_ALL);
  motor->PowerOn();
  motor->Forward(true);
  const uint16_t exposure = g.colour() ? WHITE_EXPOSURE_COLOUR : WHITE_EXPOSURE_GREY;
  // All three channels start from the same exposure, so their means can be compared in
  // balanceWhite.
  for (int c = 1; c <= 3; ++c) SetExposure(c, exposure);
  std::vector<uint32_t> line = measureLines(15, 5, false);
  motor->Stop();
  balanceWhite(line);
}

// Takes the brightest channel as the reference and lengthens the exposure of the others in
// proportion. With means 150, 200 and 100 and exposure 3600, channel 1 gets 4800 and channel 3
// gets 7200.
void ScannerController::balanceWhite(const std::vector<uint32_t>& averaged) {
  uint32_t mean[3] = {0, 0, 0};
  uint32_t binMax[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    uint64_t total = 0;
    for (uint32_t p = 0; p < SENSOR_PIXELS; ++p) total += averaged[3 * p + c];
    mean[c] = static_cast<uint32_t>(total / SENSOR_PIXELS);
    for (uint32_t b = 0; b < BINS; ++b) {
      uint32_t binTotal = 0;
      for (uint32_t p = BIN_FIRST_PIXEL + b * BIN_PIXELS; p < BIN_FIRST_PIXEL + (b + 1) * BIN_PIXELS; ++p)
        binTotal += averaged[3 * p + c];
      // Averaging over 100 pixels keeps a single bright pixel from deciding the gain.
      binMax[c] = std::max(binMax[c], binTotal / BIN_PIXELS);
    }
  }
  int winner;
  // On a tie the middle channel wins, then the first.
  if (mean[1] >= mean[0] && mean[1] >= mean[2])
    winner = 1;
  else if (mean[0] >= mean[1] && mean[0] >= mean[2])
    winner = 0;
  else
    winner = 2;
  // Exposure channels count from 1, the arrays here from 0.
  const uint32_t e = GetExposure(winner + 1);
  for (int c = 0; c < 3; ++c) {
    // A dark channel (no sheet, a failed lamp) gives no ratio: its
    // exposure stays as it is.
    if (c == winner || mean[c] == 0) continue;
    SetExposure(c + 1, clampExposure(static_cast<int64_t>(uint32_t(e * mean[winner]) / mean[c])));
  }
  // One gain, from the brightest bin of the reference channel, serves all three channels; the
  // differences between them are left to the exposures.
  const uint8_t g = frontEndGainIndex(binMax[winner]);
  for (uint8_t select : FRONT_END_CHANNELS) {
    WriteFrontEnd(FE_CHANNEL, select);
    WriteFrontEnd(FE_OFFSET, 0);
    WriteFrontEnd(FE_GAIN, g);
  }
}

// Measures a dark line for the offsets and then a white line for the gains, each through a lookup
// table that spreads the part of the range it needs.
void ScannerController::calibrateShading() {
  SetVerticalMode(3);
  resetTables();
  lookup->FillAll(darkMap);
  lookup->Upload();
  SelectChannel(CHANNEL_ALL);
  motor->PowerOn();
  std::vector<uint32_t> dark = measureLines(15, 5, true);
  std::vector<uint8_t> offsets(SENSOR_LINE_BYTES);
  for (uint32_t i = 0; i < SENSOR_LINE_BYTES; ++i) offsets[i] = static_cast<uint8_t>(dark[i] + 8);

  motor->Stop();
  lamp->On();
  resetTables();
  lookup->FillAll(whiteMap);
  lookup->Upload();
  SelectChannel(CHANNEL_ALL);
  motor->PowerOn();
  std::vector<uint32_t> white = measureLines(20, 10, false);

  motor->Stop();
  // The offsets wait in a local vector until now because resetTables clears the table before the
  // white measurement. gainFraction therefore has to subtract them itself.
  offset->bytes = offsets;
  offset->Upload();
  motor->Stop();
  for (uint32_t i = 0; i < SENSOR_LINE_BYTES; ++i) {
    const uint16_t fraction = gainFraction(white[i], offsets[i]);
    // The low byte comes first: 9613 is 0x258D and is stored as 0x8D, 0x25.
    gain->bytes[2 * i] = static_cast<uint8_t>(fraction & 0xFF);
    gain->bytes[2 * i + 1] = static_cast<uint8_t>(fraction >> 8);
  }
  lastGainDifferences = gain->UploadVerified();
}

// Replaces the full-width mask that resetTables leaves behind, so it must come after the
// measurements.
void ScannerController::loadScanMask(const ScanGeometry& g) {
  mask->Build(g.startPixel, g.pixelsPerLine, g.requestedDpi);
  mask->Upload();
}

void ScannerController::loadGammaTables() {
  ToneCurve curve;
  for (auto& ch : curve.channel) ch = ToneCurve::Channel{0, 1023, 1.6f};
  for (int c = 0; c < 3; ++c) {
    const std::vector<uint16_t> values = curve.Compute(c);
    // Drops the two lowest bits to fit a byte: 1023 becomes 255. This upload also replaces the
    // lookup table left by calibrateShading.
    for (uint32_t i = 0; i < LOOKUP_ENTRIES; ++i) lookup->tables[c][i] = static_cast<uint8_t>(values[i] >> 2);
  }
  lookup->Upload();
}

// Works on the exposures already set, so balanceWhite must come first. A second call on a colour
// page would subtract the amounts again.
void ScannerController::setScanExposure(const ScanGeometry& g) {
  uint8_t speed;
  if (g.colour()) {
    SetExposure(1, clampExposure(int64_t(GetExposure(1)) - 250));
    SetExposure(2, clampExposure(int64_t(GetExposure(2)) - 400));
    SetExposure(3, clampExposure(int64_t(GetExposure(3)) - 400));
    speed = 70;
  } else {
    // A grey scan takes the exposure of channel 2 for all channels, matching the lookup channel
    // selected at the end.
    const uint16_t e = GetExposure(2);
    for (int c = 1; c <= 3; ++c) SetExposure(c, e);
    speed = 40;
  }
  motor->Speed(speed);
  SetVerticalMode(g.verticalMode);
  SelectChannel(g.colour() ? CHANNEL_ALL : CHANNEL_LOOKUP_2);
}
