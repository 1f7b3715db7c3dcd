/*
 * Hands the driver's lines on in the result geometry, copied one to one or enlarged. SetGeometry
 * comes first, then Attach for a block and Fetch until exhausted is set, then Attach again for the
 * next block. The position in the block, sourceLinesUsed, is shared with the enlarger, which moves
 * it itself.
 */
#include "LineConverter.h"

#include "JobList.h"
#include "LineEnlarger.h"
#include "LinePipeline.h"
#include "ScanSettings.h"
#include "ToneTables.h"
#include "TransferState.h"

namespace {

bool bilevel() { return currentSettings && currentSettings->bitsPerSample == 1; }

}  // namespace

void CLineConverter::SetGeometry(uint32_t srcWidth, uint32_t srcLines, uint32_t dstWidth, uint32_t dstLines,
                                 int bpp) {
  bytesPerPixel = static_cast<uint16_t>(bpp);
  sourceWidth = static_cast<uint16_t>(srcWidth);
  sourceLines = static_cast<uint16_t>(srcLines);
  sourceBytesPerLine = srcWidth * bpp;
  destinationWidth = static_cast<uint16_t>(dstWidth);
  destinationLines = static_cast<uint16_t>(dstLines);
  destinationBytesPerLine = dstWidth * bpp;
  stepCounter = 0;
  enlarging = dstWidth > srcWidth || dstLines > srcLines;
  // The fields above must be set by now: the enlarger sizes its line buffers from
  // sourceBytesPerLine when it is made.
  enlarger.reset(enlarging ? new CLineEnlarger(*this) : nullptr);
  if (toneTablesActive) {
    BuildToneTables(2);
    // The tables stay locked for the transfer; its clean-up unlocks them.
    if (!transferState.toneTablesLocked && LockToneTables()) transferState.toneTablesLocked = true;
  }
}

void CLineConverter::Attach(uint8_t* block, uint32_t lines) {
  sourceBlock = block;
  sourceLinesAttached = static_cast<uint16_t>(lines);
  sourceLinesUsed = 0;
  exhausted = lines == 0;
}

int CLineConverter::CopyLines(uint8_t* destination, int n) {
  const int left = sourceLinesAttached - sourceLinesUsed;
  // A request past the block's end is cut: with 10 lines attached and 8 used, asking for 5 gives
  // 2.
  if (n > left) n = left;
  if (n > 0) {
    transferState.readPosition = sourceBlock + size_t(sourceLinesUsed) * sourceBytesPerLine;
    CopyScanLines(destination, n, transferState);
    sourceLinesUsed = static_cast<uint16_t>(sourceLinesUsed + n);
  }
  exhausted = sourceLinesUsed >= sourceLinesAttached;
  return n;
}

int CLineConverter::Fetch(uint8_t* destination, int n) {
  int got;
  if (enlarging) {
    // Interpolation needs grey samples, not packed bits, so a 1-bit result is enlarged into a grey
    // buffer and reduced afterwards. The copying branch needs no such step, as CopyScanLines
    // reduces the lines itself.
    if (bilevel() && !transferState.preview) {
      const size_t bytes = size_t(n) * destinationBytesPerLine;
      if (enlarged.size() < bytes) enlarged.resize(bytes);
      got = enlarger->Fetch(enlarged.data(), n);
      if (currentSettings->imageType == IMAGE_TYPE_LINE_ART)
        ThresholdLines(enlarged.data(), destination, destinationWidth, got);
      else
        DitherLines(enlarged.data(), destination, destinationWidth, got);
    } else {
      got = enlarger->Fetch(destination, n);
    }
    exhausted = enlarger->IsHolding() || sourceLinesUsed >= sourceLinesAttached;
  } else {
    got = CopyLines(destination, n);
  }
  if (transferState.postProcess && got > 0) PostProcessLines(destination, got);
  transferState.linesFetched = got;
  return got;
}
