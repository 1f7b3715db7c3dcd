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

// The folded tables (tone mapping, then inversion) also as pair tables that
// map two neighbouring samples with one lookup: colour lines hold the
// channel pairs red-green, blue-red and green-blue in turn, grey lines one
// pair of the same table. Rebuilt only when the folded tables change, so a
// transfer builds them once.
struct PairTables {
  int channels = 0;
  uint8_t folded[3][256] = {};
  uint16_t pair[3][65536] = {};
};
PairTables pairTables;

const PairTables& pairTablesFor(const uint8_t folded[3][256], int ch) {
  PairTables& p = pairTables;
  if (p.channels == ch && std::memcmp(p.folded, folded, sizeof p.folded) == 0) return p;
  std::memcpy(p.folded, folded, sizeof p.folded);
  p.channels = ch;
  const int pairs = ch == 3 ? 3 : 1;
  for (int k = 0; k < pairs; ++k) {
    // Pair k starts at sample 2k of a three-sample pixel, little-endian.
    const uint8_t* first = folded[(2 * k) % ch];
    const uint8_t* second = folded[(2 * k + 1) % ch];
    for (int v = 0; v < 65536; ++v) p.pair[k][v] = uint16_t(first[v & 0xFF] | (second[v >> 8] << 8));
  }
  return p;
}

uint16_t load16(const uint8_t* at) {
  uint16_t v;
  std::memcpy(&v, at, 2);
  return v;
}

void store16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }

uint16_t swapBytes(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

// One pass over an 8-bit line: mirror (pairs exchanged from the indexes
// SetupMirror worked out) while every sample goes through its channel's
// table, which already carries the tone mapping and the inversion that
// follow the mirror. Samples outside the mirrored span are mapped in place.
void mapMirrored(uint8_t* line, int pixels, int bytesPerPixel, const PairTables& p) {
  const int left = mirrorLeftStart, right = mirrorRightStart;
  if (bytesPerPixel == 1) {
    const uint8_t* t = p.folded[0];
    const uint16_t* both = p.pair[0];
    // Two pixels of each side at a time: pixels x, x + 1 and their
    // partners, which lie side by side in the other order.
    int x = 0;
    for (; x + 1 <= left; x += 2) {
      uint8_t* outer = line + x;
      uint8_t* partner = line + (left + right - x - 1);
      const uint16_t o = load16(outer), q = load16(partner);
      store16(outer, swapBytes(both[q]));
      store16(partner, swapBytes(both[o]));
    }
    for (int a = x, b = left + right - x; a <= left; ++a, --b) {
      const uint8_t v = line[a];
      line[a] = t[line[b]];
      line[b] = t[v];
    }
    for (int i = left + 1; i < right; ++i) line[i] = t[line[i]];
    for (int i = right + left + 1; i < pixels; ++i) line[i] = t[line[i]];
    return;
  }
  // Colour: two pixels of each side at a time, as three pair lookups. The
  // partners of pixels x, x + 1 lie side by side in the other order, so a
  // pixel's blue pairs with the red of the pixel stored before it.
  const uint16_t *redGreen = p.pair[0], *blueRed = p.pair[1], *greenBlue = p.pair[2];
  const uint8_t* blue = p.folded[2];
  int x = 0;
  for (; x + 1 <= left; x += 2) {
    uint8_t* o = line + x * 3;
    uint8_t* q = line + (left + right - x - 1) * 3;
    const uint16_t o0 = redGreen[load16(o + 3)], o1 = blueRed[uint16_t(o[5] | (o[0] << 8))],
                   o2 = greenBlue[load16(o + 1)];
    const uint16_t q0 = redGreen[load16(q + 3)], q1 = blueRed[uint16_t(q[5] | (q[0] << 8))],
                   q2 = greenBlue[load16(q + 1)];
    store16(o, q0);
    store16(o + 2, q1);
    store16(o + 4, q2);
    store16(q, o0);
    store16(q + 2, o1);
    store16(q + 4, o2);
  }
  // The pairs left between them, one pixel a side.
  uint8_t* a = line + x * 3;
  uint8_t* b = line + (left + right - x) * 3;
  for (int n = left + 1 - x; n > 0; --n, a += 3, b -= 3) {
    const uint16_t aRG = load16(a), bRG = load16(b);
    const uint8_t aB = a[2], bB = b[2];
    store16(a, redGreen[bRG]);
    a[2] = blue[bB];
    store16(b, redGreen[aRG]);
    b[2] = blue[aB];
  }
  auto mapRange = [&](int from, int to) {
    for (uint8_t* px = line + from * 3; px < line + to * 3; px += 3) {
      store16(px, redGreen[load16(px)]);
      px[2] = blue[px[2]];
    }
  };
  mapRange(left + 1, right);
  mapRange(right + left + 1, pixels);
}

// The same without a mirror: two samples a lookup.
void mapInPlace(uint8_t* line, size_t bytes, int bytesPerPixel, const PairTables& p) {
  size_t i = 0;
  if (bytesPerPixel == 1) {
    const uint16_t* both = p.pair[0];
    for (; i + 8 <= bytes; i += 8) {
      store16(line + i, both[load16(line + i)]);
      store16(line + i + 2, both[load16(line + i + 2)]);
      store16(line + i + 4, both[load16(line + i + 4)]);
      store16(line + i + 6, both[load16(line + i + 6)]);
    }
    for (; i + 2 <= bytes; i += 2) store16(line + i, both[load16(line + i)]);
    if (i < bytes) line[i] = p.folded[0][line[i]];
    return;
  }
  const uint16_t *rg = p.pair[0], *br = p.pair[1], *gb = p.pair[2];
  for (; i + 6 <= bytes; i += 6) {
    store16(line + i, rg[load16(line + i)]);
    store16(line + i + 2, br[load16(line + i + 2)]);
    store16(line + i + 4, gb[load16(line + i + 4)]);
  }
  for (; i + 3 <= bytes; i += 3) {
    store16(line + i, rg[load16(line + i)]);
    line[i + 2] = p.folded[2][line[i + 2]];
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
  // The tone tables with the inversion folded in.
  uint8_t folded[3][256];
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
  }
  if (locked) UnlockToneTables();
  for (int c = ch; c < 3; ++c) std::memcpy(folded[c], folded[0], 256);
  const PairTables& pairs = pairTablesFor(folded, ch);
  for (int j = 0; j < count; ++j) {
    uint8_t* line = buffer + size_t(j) * stride;
    if (mirror)
      mapMirrored(line, pixels, ch, pairs);
    else
      mapInPlace(line, size_t(pixels) * ch, ch, pairs);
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
