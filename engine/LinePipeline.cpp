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

namespace {

// One pass over an 8-bit line: mirror (pairs exchanged from the indexes
// SetupMirror worked out) while every sample goes through its channel's
// table, which already carries the tone mapping and the inversion that
// follow the mirror. Samples outside the mirrored span are mapped in place.
void mapMirrored(uint8_t* line, int pixels, int bytesPerPixel, const uint8_t* const table[3]) {
  const int left = mirrorLeftStart, right = mirrorRightStart;
  if (bytesPerPixel == 1) {
    const uint8_t* t = table[0];
    for (int a = left, b = right; a >= 0; --a, ++b) {
      const uint8_t x = line[a];
      line[a] = t[line[b]];
      line[b] = t[x];
    }
    for (int i = left + 1; i < right; ++i) line[i] = t[line[i]];
    for (int i = right + left + 1; i < pixels; ++i) line[i] = t[line[i]];
    return;
  }
  const uint8_t *r = table[0], *g = table[1], *b = table[2];
  // Eight pixels from the outer end of each side at a time, each side
  // assembled in three words and stored whole.
  int done = 0;
  for (; done + 8 <= left + 1; done += 8) {
    uint8_t* outer = line + done * 3;                 // pixels done .. done + 7
    uint8_t* partner = line + (left + right - done - 7) * 3;  // their partners, last first
    uint64_t a[3] = {0, 0, 0}, z[3] = {0, 0, 0};
#pragma GCC unroll 24
    for (int k = 0; k < 24; ++k) {
      const uint8_t* t = k % 3 == 0 ? r : k % 3 == 1 ? g : b;
      const int from = (7 - k / 3) * 3 + k % 3;
      a[k / 8] |= uint64_t(t[partner[from]]) << (8 * (k % 8));
      z[k / 8] |= uint64_t(t[outer[from]]) << (8 * (k % 8));
    }
    std::memcpy(outer, a, 24);
    std::memcpy(partner, z, 24);
  }
  // The pairs left between them, from the middle out.
  uint8_t* p = line + left * 3;
  uint8_t* q = line + right * 3;
  for (int n = left + 1 - done; n > 0; --n, p -= 3, q += 3) {
    const uint8_t p0 = p[0], p1 = p[1], p2 = p[2];
    p[0] = r[q[0]];
    p[1] = g[q[1]];
    p[2] = b[q[2]];
    q[0] = r[p0];
    q[1] = g[p1];
    q[2] = b[p2];
  }
  auto mapRange = [&](int from, int to) {
    for (uint8_t* x = line + from * 3; x < line + to * 3; x += 3) {
      x[0] = r[x[0]];
      x[1] = g[x[1]];
      x[2] = b[x[2]];
    }
  };
  mapRange(left + 1, right);
  mapRange(right + left + 1, pixels);
}

// The same without a mirror, eight samples a step.
void mapInPlace(uint8_t* line, size_t bytes, int bytesPerPixel, const uint8_t* const table[3]) {
  size_t i = 0;
  if (bytesPerPixel == 1) {
    const uint8_t* t = table[0];
    for (; i + 8 <= bytes; i += 8) {
      uint64_t v;
      std::memcpy(&v, line + i, 8);
      uint64_t out = 0;
      for (int k = 0; k < 8; ++k) out |= uint64_t(t[(v >> (8 * k)) & 0xFF]) << (8 * k);
      std::memcpy(line + i, &out, 8);
    }
    for (; i < bytes; ++i) line[i] = t[line[i]];
    return;
  }
  const uint8_t *r = table[0], *g = table[1], *b = table[2];
  for (; i + 24 <= bytes; i += 24) {
    uint64_t w[3];
    std::memcpy(w, line + i, 24);
    uint64_t out[3] = {0, 0, 0};
#pragma GCC unroll 24
    for (int k = 0; k < 24; ++k) {
      const uint8_t* t = k % 3 == 0 ? r : k % 3 == 1 ? g : b;
      out[k / 8] |= uint64_t(t[(w[k / 8] >> (8 * (k % 8))) & 0xFF]) << (8 * (k % 8));
    }
    std::memcpy(line + i, out, 24);
  }
  for (; i + 3 <= bytes; i += 3) {
    line[i] = r[line[i]];
    line[i + 1] = g[line[i + 1]];
    line[i + 2] = b[line[i + 2]];
  }
}

// Inversion alone: whole words at a time, which the compiler vectorises.
void invertBytes(uint8_t* line, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    uint64_t w[4];
    std::memcpy(w, line + i, 32);
    for (uint64_t& x : w) x = ~x;
    std::memcpy(line + i, w, 32);
  }
  for (; i < n; ++i) line[i] = static_cast<uint8_t>(~line[i]);
}

}  // namespace

void PostProcessLines(uint8_t* buffer, int count) {
  const bool mirror = MirrorEnabled();
  const bool tones = toneTablesActive && scanRecord.bitsPerSample == 8;
  const bool invert = InvertEnabled();
  const uint32_t stride = lineBytes();
  const int ch = channels();
  const int pixels = transferState.lineSamples / ch;
  if (bilevel()) {
    for (int j = 0; j < count; ++j) {
      uint8_t* line = buffer + size_t(j) * stride;
      if (mirror) MirrorLine(line);
      if (invert) InvertLine(line);
    }
    return;
  }
  if (!tones && !invert) {
    if (mirror)
      for (int j = 0; j < count; ++j) MirrorLine(buffer + size_t(j) * stride);
    return;
  }
  if (!tones && !mirror) {
    for (int j = 0; j < count; ++j) invertBytes(buffer + size_t(j) * stride, stride);
    return;
  }
  // The tone tables with the inversion folded in: one lookup a sample.
  uint8_t folded[3][256];
  const uint8_t* table[3];
  const bool locked = tones && LockToneTables();
  const uint8_t* source[3] = {nullptr, nullptr, nullptr};
  if (locked) {
    if (ch == 3) {
      source[0] = toneTables.red;
      source[1] = toneTables.green;
      source[2] = toneTables.blue;
    } else {
      source[0] = toneTables.master;
    }
  }
  for (int c = 0; c < ch; ++c) {
    for (int v = 0; v < 256; ++v) {
      const uint8_t mapped = source[c] ? source[c][v] : static_cast<uint8_t>(v);
      folded[c][v] = invert ? static_cast<uint8_t>(~mapped) : mapped;
    }
    table[c] = folded[c];
  }
  if (locked) UnlockToneTables();
  for (int c = ch; c < 3; ++c) table[c] = folded[0];
  for (int j = 0; j < count; ++j) {
    uint8_t* line = buffer + size_t(j) * stride;
    if (mirror)
      mapMirrored(line, pixels, ch, table);
    else
      mapInPlace(line, size_t(pixels) * ch, ch, table);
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
