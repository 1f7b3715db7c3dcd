#include "LinePipeline.h"

#include <cstring>
#include <utility>

#include "DeviceType.h"
#include "DriverSession.h"
#include "Halftone.h"
#include "ScanBuffer.h"
#include "JobList.h"
#include "ScanSettings.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "TwainParams.h"

namespace {

// Mirror indexes: the pair exchanged first, working outwards.
int mirrorLeftStart = 0;
int mirrorRightStart = 1;

bool bilevel() { return currentSettings->bitsPerSample == 1; }

int channels() { return channelsOf(currentSettings->pixelType); }

// Bytes of one line of the running transfer as it leaves the pipeline.
uint32_t lineBytes() {
  return bilevel() ? (transferState.lineSamples + 7u) / 8 : transferState.lineSamples;
}

}  // namespace

bool isHalftone(uint16_t imageType) {
  return imageType >= IMAGE_TYPE_HALFTONE_FIRST && imageType <= IMAGE_TYPE_HALFTONE_LAST;
}

uint16_t PixelTypeForImageType(uint16_t imageType) { return imageType <= 1 ? PIXEL_TYPE_RGB : PIXEL_TYPE_ONE_CHANNEL; }

void SetupMirror() {
  const int w = bilevel() ? (transferState.imageWidth + 7) / 8 : transferState.imageWidth;
  mirrorLeftStart = w / 2 - 1;
  mirrorRightStart = mirrorLeftStart + (w % 2 ? 2 : 1);
}

bool MirrorEnabled() {
  return currentSettings->flip && !transferState.preview && GetDeviceType() != 3;
}

bool InvertEnabled() {
  if (GetDeviceType() == 3 || transferState.preview) return false;
  const bool bits1 = bilevel();
  // The application cannot choose the flavour of a file, so the user's
  // Invert decides there, as for pixel flavour 0.
  if (bits1 && transferState.transferKind == TRANSFER_FILE) return !currentSettings->invert;
  if (currentSettings->invert) return !(bits1 && twainParamBlock.pixelFlavor == 0);
  if (!bits1) return false;
  return (twainParamBlock.pixelFlavor == 0 && transferState.transferKind == TRANSFER_MEMORY) ||
         transferState.transferKind == TRANSFER_FILE;
}

bool NeedsPostProcessing() {
  return (scanRecord.bitsPerSample >= 8 && toneTablesActive) || MirrorEnabled() || InvertEnabled();
}

void mirrorPixels(uint8_t* line, int bytesPerPixel) {
  if (bytesPerPixel == 1) {
    for (int left = mirrorLeftStart, right = mirrorRightStart; left >= 0; --left, ++right)
      std::swap(line[left], line[right]);
    return;
  }
  uint8_t* a = line + mirrorLeftStart * 3;
  uint8_t* b = line + mirrorRightStart * 3;
  for (int n = mirrorLeftStart + 1; n > 0; --n, a -= 3, b += 3) {
    uint8_t pixel[3];
    std::memcpy(pixel, a, 3);
    std::memcpy(a, b, 3);
    std::memcpy(b, pixel, 3);
  }
}

void mirrorBits(uint8_t* line, int pixels) {
  const int bytes = (pixels + 7) / 8;
  if (bytes == 0) return;
  for (int left = 0, right = bytes - 1; left <= right; ++left, --right) {
    const uint8_t a = bitReversal[line[left]];
    line[left] = bitReversal[line[right]];
    line[right] = a;
  }
  // The reversed line starts with the former padding; move the pixels up to
  // the first bit so the padding is at the end again.
  const int shift = bytes * 8 - pixels;
  if (shift == 0) return;
  for (int i = 0; i < bytes - 1; ++i)
    line[i] = static_cast<uint8_t>((line[i] << shift) | (line[i + 1] >> (8 - shift)));
  line[bytes - 1] = static_cast<uint8_t>(line[bytes - 1] << shift);
}

void MirrorLine(uint8_t* line) {
  if (bilevel())
    mirrorBits(line, transferState.imageWidth);
  else
    mirrorPixels(line, channels());
}

void InvertLine(uint8_t* line) {
  const uint32_t n = lineBytes();
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, line + i, 8);
    word = ~word;
    std::memcpy(line + i, &word, 8);
  }
  for (; i < n; ++i) line[i] = static_cast<uint8_t>(~line[i]);
}

void DitherLines(const uint8_t* source, uint8_t* destination, int width, int lines) {
  const uint16_t type = currentSettings->imageType;
  // A type past the twelve patterns (a damaged job file) is line art.
  if (!isHalftone(type)) {
    ThresholdLines(source, destination, width, lines);
    return;
  }
  ditherLines(source, destination, width, lines, HalftoneMatrix(type - 4), transferState.linesDelivered);
}

void ThresholdLines(const uint8_t* source, uint8_t* destination, int width, int lines) {
  thresholdLines(source, destination, width, lines, static_cast<uint8_t>(currentSettings->threshold & 0xFF));
}

void PostProcessLines(uint8_t* buffer, int count) {
  const bool mirror = MirrorEnabled();
  const bool tones = toneTablesActive && scanRecord.bitsPerSample == 8;
  const bool invert = InvertEnabled();
  const uint32_t stride = lineBytes();
  const int pixels = transferState.lineSamples / channels();
  for (int j = 0; j < count; ++j) {
    uint8_t* line = buffer + size_t(j) * stride;
    if (mirror) MirrorLine(line);
    if (tones) ApplyToneTables(line, pixels, currentSettings->pixelType);
    if (invert) InvertLine(line);
  }
}

int CopyScanLines(uint8_t* destination, int count, TransferState& state) {
  if (state.bufferMode == BUFFER_PLANE_FILES) {
    ReadPlaneLines(0, state.linesDelivered, count, state.scanBufferData);
    state.readPosition = state.scanBufferData;
  }
  if (bilevel() && !state.preview) {
    // The driver delivers grey; a 1-bit job is converted on the way out.
    const int width = state.imageWidth;
    if (currentSettings->imageType == IMAGE_TYPE_LINE_ART)
      ThresholdLines(state.readPosition, destination, width, count);
    else
      DitherLines(state.readPosition, destination, width, count);
    state.readPosition += size_t(width) * count;
    return 1;
  }
  const size_t bytes = size_t(state.lineSamples) * count;
  std::memcpy(destination, state.readPosition, bytes);
  state.readPosition += bytes;
  return 1;
}

int ConvertLines(uint8_t* destination, TransferState& state) {
  CopyScanLines(destination, 1, state);
  if (state.postProcess) PostProcessLines(destination, 1);
  return 1;
}
