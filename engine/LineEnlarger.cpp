/*
 * Turns neighbouring source lines into enlarged rows, carrying at most one line over from one
 * driver block to the next. Fetch has PreparePair load lines A and B, InterpolateRows make the
 * rows between them and StretchRow widen these into the destination. stepCounter counts source
 * lines over the whole transfer, while sourceLinesUsed counts within the attached block.
 */
#include "LineEnlarger.h"

#include <cstring>

#include "LineConverter.h"
#include "LineRepeatCount.h"

// Defined here, where CLineEnlarger is a complete type, as the unique_ptr member needs that to
// destroy it.
CLineConverter::CLineConverter() = default;
CLineConverter::~CLineConverter() = default;

CLineEnlarger::CLineEnlarger(CLineConverter& c)
    : pair(2 * size_t(c.sourceBytesPerLine), 0),
      lineA(pair.data()),
      lineB(pair.data() + c.sourceBytesPerLine),
      converter(c) {}

const uint8_t* CLineEnlarger::currentLine() const {
  return converter.sourceBlock + size_t(converter.sourceLinesUsed) * converter.sourceBytesPerLine;
}

bool CLineEnlarger::IsHolding() const {
  return held && converter.sourceLinesUsed >= converter.sourceLinesAttached;
}

bool CLineEnlarger::PreparePair() {
  CLineConverter& c = converter;
  const size_t bytes = c.sourceBytesPerLine;
  if (c.stepCounter >= c.sourceLines || c.sourceLinesUsed >= c.sourceLinesAttached) return false;
  // The transfer's last line has no successor, so it is paired with itself.
  if (c.stepCounter + 1 == c.sourceLines) {
    std::memcpy(lineA, currentLine(), bytes);
    std::memcpy(lineB, lineA, bytes);
    return true;
  }
  if (c.sourceLinesUsed + 1 == c.sourceLinesAttached) {
    if (!held) {
      std::memcpy(lineA, currentLine(), bytes);
      held = true;
      // The line lives on in line A: the block is used up.
      c.sourceLinesUsed = c.sourceLinesAttached;
      return false;
    }
    // A block of one line: it pairs with the held line, then is held itself.
    std::memcpy(lineB, currentLine(), bytes);
    return true;
  }
  if (held) {
    std::memcpy(lineB, currentLine(), bytes);
  } else {
    std::memcpy(lineA, currentLine(), bytes);
    std::memcpy(lineB, currentLine() + bytes, bytes);
  }
  return true;
}

// Row 0 equals line A; line B itself comes out as row 0 of the next pair. With k = 4, 100 in A and
// 200 in B, row 1 gets 75 + 50 = 125.
void CLineEnlarger::InterpolateRows(int k) {
  const size_t bytes = converter.sourceBytesPerLine;
  rows.assign(size_t(k) * bytes, 0);
  for (int j = 0; j < k; ++j) {
    uint8_t* row = rows.data() + size_t(j) * bytes;
    for (size_t s = 0; s < bytes; ++s)
      row[s] = static_cast<uint8_t>(((lineA[s] * (k - j)) / k & 0xFF) + (lineB[s] * j) / k);
  }
}

void CLineEnlarger::StretchRow(uint8_t* destination, int j) const {
  const CLineConverter& c = converter;
  const uint8_t* row = rows.data() + size_t(j) * c.sourceBytesPerLine;
  const int bpp = c.bytesPerPixel;
  uint32_t position = 0;
  for (uint32_t x = 0; x < c.sourceWidth; ++x) {
    const uint16_t n = LineRepeatCount(c.sourceWidth, c.destinationWidth, x);
    const uint8_t* p = row + size_t(x) * bpp;
    const uint8_t* q = x + 1 < c.sourceWidth ? p + bpp : p;
    for (uint16_t t = 0; t < n; ++t) {
      for (int ch = 0; ch < bpp; ++ch)
        destination[position + ch] = static_cast<uint8_t>(p[ch] * (n - t) / n + q[ch] * t / n);
      position += bpp;
      if (position >= c.destinationBytesPerLine) return;
    }
  }
}

int CLineEnlarger::Fetch(uint8_t* destination, int maxLines) {
  CLineConverter& c = converter;
  int written = 0;
  while (PreparePair()) {
    const int k = LineRepeatCount(c.sourceLines, c.destinationLines, c.stepCounter + 1u);
    // Neither counter has moved yet, so the next call prepares the same pair again. maxLines must
    // be at least k for any progress.
    if (written + k > maxLines) break;
    InterpolateRows(k);
    for (int j = 0; j < k; ++j) {
      StretchRow(destination, j);
      destination += c.destinationBytesPerLine;
    }
    written += k;
    ++c.stepCounter;
    // A held line came from an earlier block, so finishing it leaves sourceLinesUsed alone: the
    // line just used as B becomes the next line A.
    if (held)
      held = false;
    else
      ++c.sourceLinesUsed;
  }
  return written;
}
