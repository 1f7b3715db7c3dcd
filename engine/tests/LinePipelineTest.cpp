// The line pipeline: bilevel conversion, mirror and invert rules, and the
// enlarger that widens lines above the optical resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceType.h"
#include "DriverSession.h"
#include "Halftone.h"
#include "JobList.h"
#include "LineConverter.h"
#include "LineEnlarger.h"
#include "LinePipeline.h"
#include "LineRepeatCount.h"
#include "ModelConstants.h"
#include "ScanBuffer.h"
#include "ScanSettings.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "TwainParams.h"

namespace {

// A 1-bit line as a string of '1' (dark) and '0', padding included.
std::string bits(const std::vector<uint8_t>& line, int count) {
  // Bit 0x80 of a byte is its leftmost pixel, so pixel 9 is bit 0x40 of byte 1. The line must hold
  // at least count bits, rounded up to whole bytes.
  std::string s;
  for (int i = 0; i < count; ++i) s += (line[i / 8] & (0x80 >> (i % 8))) ? '1' : '0';
  return s;
}

// SetUp points the global settings at a fresh object and resets the transfer state, device type
// and pixel flavour; TearDown puts back the settings pointer alone. toneTablesActive is not
// touched here, so a test that turns it on must turn it off itself.
class Pipeline : public testing::Test {
 protected:
  void SetUp() override {
    saved = currentSettings;
    settings = ScanSettings{};
    currentSettings = &settings;
    transferState = TransferState{};
    SetDeviceType(5);
    twainParamBlock.pixelFlavor = 1;
  }
  void TearDown() override { currentSettings = saved; }

  ScanSettings settings{};
  ScanSettings* saved = nullptr;
};

}  // namespace

// The first row of pattern 12 is 44 212: 128 lies above 44 and comes out light, but below 212 and
// comes out dark, which repeats as 0101. The second row has its higher entry first, hence 1010.
TEST(Halftone, Pattern12OnFlatGreyGivesAChecker) {
  std::vector<uint8_t> grey(2 * 4, 128), out(2);
  ditherLines(grey.data(), out.data(), 4, 2, HalftoneMatrix(12), 0);
  EXPECT_EQ(bits({out[0]}, 4), "0101");
  EXPECT_EQ(bits({out[1]}, 4), "1010");
}

// The last argument is the page row the strip begins at. The second strip starts at row 3, and
// passing 0 there would restart the pattern and break the match with the whole page. Thirteen
// pixels pack into 2 bytes, which gives the output offset of 3 * 2.
TEST(Halftone, StripsContinueTheRowPhase) {
  std::vector<uint8_t> ramp(13 * 10);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7);
  for (int pattern = 1; pattern <= 12; ++pattern) {
    SCOPED_TRACE(pattern);
    std::vector<uint8_t> whole(2 * 10), strips(2 * 10);
    ditherLines(ramp.data(), whole.data(), 13, 10, HalftoneMatrix(pattern), 0);
    ditherLines(ramp.data(), strips.data(), 13, 3, HalftoneMatrix(pattern), 0);
    ditherLines(ramp.data() + 3 * 13, strips.data() + 3 * 2, 13, 7, HalftoneMatrix(pattern), 3);
    EXPECT_EQ(whole, strips);
  }
}

TEST(Halftone, ThresholdAndDitherBoundaries) {
  const std::vector<uint8_t> source = {127, 128, 44, 45};
  std::vector<uint8_t> out(1);
  thresholdLines(source.data(), out.data(), 4, 1, 128);
  // Here a value equal to the threshold is light: 127 is dark and 128 is not. The dither below
  // treats equality the other way.
  EXPECT_EQ(bits(out, 4), "1011");
  // Pattern 12's first row is 44 212: a value equal to the entry is dark.
  ditherLines(source.data() + 2, out.data(), 1, 1, HalftoneMatrix(12), 0);
  EXPECT_EQ(bits(out, 1), "1");
  ditherLines(source.data() + 3, out.data(), 1, 1, HalftoneMatrix(12), 0);
  EXPECT_EQ(bits(out, 1), "0");

  std::vector<uint8_t> preview(4);
  ThresholdPreview(source.data(), preview.data(), 4, 1, 128);
  // The preview makes the same cut but writes a whole byte for each pixel, 0 for dark and 255 for
  // light.
  EXPECT_EQ(preview, (std::vector<uint8_t>{0, 255, 0, 0}));
  // Entry i holds the bits of i in reverse order: 00000001 becomes 10000000, and 00000011 becomes
  // 11000000.
  EXPECT_EQ(bitReversal[1], 128);
  EXPECT_EQ(bitReversal[3], 192);
}

// The counts of all items add up to the target. They agree with rounding each item's end to the
// nearest line: 7/3, 14/3 and 21/3 round to 2, 5 and 7, which gives 2, 3 and 2.
TEST(LineRepeatCount, SpreadsItemsEvenly) {
  EXPECT_EQ(LineRepeatCount(3, 7, 0), 2);
  EXPECT_EQ(LineRepeatCount(3, 7, 1), 3);
  EXPECT_EQ(LineRepeatCount(3, 7, 2), 2);
  std::vector<int> kept;
  // When reducing, a count of 0 drops the item, so exactly three of the seven may remain.
  for (int i = 0; i < 7; ++i)
    if (LineRepeatCount(7, 3, i)) kept.push_back(i);
  EXPECT_EQ(kept, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(LineRepeatCount(5, 5, 3), 1);
}

TEST_F(Pipeline, MirrorsBilevelLinesPixelByPixel) {
  settings.bitsPerSample = 1;
  struct Case {
    int pixels;
    std::string before, after;
  };
  // Only the image's pixels change places. Reversing all 16 bits of the 12-pixel line would put
  // its dark pixel at 15 instead of 11. In the 5-pixel case 11010 becomes 01011 within the first
  // byte.
  const Case cases[] = {
      {16, "1000000000000000", "0000000000000001"},
      {12, "1000000000000000", "0000000000010000"},  // the padding stays at the end
      {5, "1101000000000000", "0101100000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    std::vector<uint8_t> line(2, 0);
    for (int i = 0; i < 16; ++i)
      if (c.before[i] == '1') line[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    // MirrorLine is given no length, so the width has to be in transferState and SetupMirror has
    // to run before it, again for every new width.
    transferState.imageWidth = transferState.lineSamples = static_cast<uint16_t>(c.pixels);
    SetupMirror();
    MirrorLine(line.data());
    EXPECT_EQ(bits(line, 16), c.after);
  }
}

TEST_F(Pipeline, MirrorsColourPixelsWhole) {
  settings.pixelType = PIXEL_TYPE_RGB;
  settings.bitsPerSample = 8;
  transferState.imageWidth = 5;
  // The width counts pixels and lineSamples counts bytes, 5 * 3 here. Reversing the 15 bytes
  // singly would also swap the first and third channel of each pixel.
  transferState.lineSamples = 15;
  SetupMirror();
  std::vector<uint8_t> line = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  MirrorLine(line.data());
  EXPECT_EQ(line, (std::vector<uint8_t>{40, 41, 42, 30, 31, 32, 20, 21, 22, 10, 11, 12, 0, 1, 2}));
}

// Mirror, tone tables and inversion of 8-bit lines, against the same steps
// done by hand one pixel at a time in the pipeline's order: mirror, then
// each sample through its channel's table, then every byte complemented.
TEST_F(Pipeline, PostProcessingEqualsMirrorThenTonesThenInvert) {
  ASSERT_TRUE(AllocToneTables());
  ASSERT_TRUE(LockToneTables());
  BYTE* tables[4] = {toneTables.master, toneTables.red, toneTables.green, toneTables.blue};
  // The odd multiplier makes each table a permutation of the 256 values, and the offsets set the
  // tables apart: value 0 maps to 5, 22, 39 and 56. A skipped table or a mixed-up channel
  // therefore shows in the result.
  for (int t = 0; t < 4; ++t)
    for (int v = 0; v < 256; ++v) tables[t][v] = static_cast<BYTE>(v * (2 * t + 3) + 17 * t + 5);
  uint8_t master[256], colour[3][256];
  // The expected values come from copies taken while the tables are locked, because the pointers
  // are not to be used after the unlock.
  std::memcpy(master, toneTables.master, 256);
  for (int c = 0; c < 3; ++c) std::memcpy(colour[c], tables[c + 1], 256);
  UnlockToneTables();
  scanRecord.bitsPerSample = 8;
  settings.bitsPerSample = 8;
  transferState.transferKind = TRANSFER_NATIVE;
  for (uint16_t pixelType : {PIXEL_TYPE_ONE_CHANNEL, PIXEL_TYPE_RGB})
    for (int width : {1, 2, 5, 8, 13, 40})
      for (int flip : {0, 1})
        for (int invert : {0, 1})
          for (BOOL tones : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << "pixel type " << pixelType << " width " << width << " flip " << flip
                                            << " invert " << invert << " tones " << tones);
            const int ch = pixelType == PIXEL_TYPE_RGB ? 3 : 1;
            settings.pixelType = pixelType;
            settings.flip = uint16_t(flip);
            settings.invert = uint16_t(invert);
            toneTablesActive = tones;
            transferState.imageWidth = width;
            transferState.lineSamples = width * ch;
            // The width, the channel count and the flip change with each turn, so the mirror is
            // set up again before any line is processed.
            SetupMirror();
            const int lines = 3;
            std::vector<uint8_t> buffer(size_t(width) * ch * lines);
            for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 37 + width);
            std::vector<uint8_t> expected(buffer.size());
            for (int y = 0; y < lines; ++y)
              for (int x = 0; x < width; ++x)
                for (int c = 0; c < ch; ++c) {
                  const int from = flip ? width - 1 - x : x;
                  uint8_t v = buffer[(size_t(y) * width + from) * ch + c];
                  if (tones) v = ch == 3 ? colour[c][v] : master[v];
                  if (invert) v = static_cast<uint8_t>(~v);
                  expected[(size_t(y) * width + x) * ch + c] = v;
                }
            PostProcessLines(buffer.data(), lines);
            ASSERT_EQ(buffer, expected);
          }
  // The flag goes off before the tables are freed, so that it never announces tables that are
  // gone.
  toneTablesActive = FALSE;
  FreeToneTables();
}

TEST_F(Pipeline, InvertAndMirrorRules) {
  struct Case {
    uint16_t bits, invert, flavor, kind, device;
    bool preview, inverted;
  };
  // For 1-bit lines in a memory transfer, exactly one of "invert set" and "flavour 0" must hold
  // for inversion. In a file transfer the rows with invert 0 are inverted and those with invert 1
  // are not, whatever the flavour. The 8-bit rows follow the invert setting, except that device
  // type 3 and a preview switch it off.
  const Case cases[] = {
      {1, 0, 0, TRANSFER_MEMORY, 5, false, true},  {1, 0, 1, TRANSFER_MEMORY, 5, false, false},
      {1, 0, 1, TRANSFER_FILE, 5, false, true},    {1, 0, 0, TRANSFER_NATIVE, 5, false, false},
      {8, 0, 0, TRANSFER_MEMORY, 5, false, false}, {8, 1, 1, TRANSFER_NATIVE, 5, false, true},
      {1, 1, 0, TRANSFER_MEMORY, 5, false, false}, {1, 1, 1, TRANSFER_MEMORY, 5, false, true},
      {1, 1, 1, TRANSFER_FILE, 5, false, false},   {1, 1, 0, TRANSFER_FILE, 5, false, false},
      {8, 1, 1, TRANSFER_NATIVE, 3, false, false}, {8, 1, 1, TRANSFER_NATIVE, 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << c.invert << c.flavor << c.kind << c.device << c.preview);
    settings.bitsPerSample = c.bits;
    settings.invert = c.invert;
    twainParamBlock.pixelFlavor = c.flavor;
    transferState.transferKind = c.kind;
    transferState.preview = c.preview;
    SetDeviceType(c.device);
    EXPECT_EQ(InvertEnabled(), c.inverted);
  }
  settings.flip = 1;
  // The last case leaves the preview flag on, and a preview is never mirrored, so it is cleared
  // before the positive check.
  transferState.preview = false;
  SetDeviceType(5);
  EXPECT_TRUE(MirrorEnabled());
  SetDeviceType(3);
  EXPECT_FALSE(MirrorEnabled());
  SetDeviceType(5);
  transferState.preview = true;
  EXPECT_FALSE(MirrorEnabled());
}

// Such types have no matrix of their own and must fall back to the threshold, up to the largest
// 16-bit value. With threshold 100, the grey 99 is dark and 100 is light.
TEST_F(Pipeline, ImageTypesPastTheTwelvePatternsAreLineArt) {
  settings.bitsPerSample = 1;
  settings.threshold = 100;
  const std::vector<uint8_t> grey = {99, 100, 50, 200, 0, 255, 99, 101};
  std::vector<uint8_t> out(1);
  for (uint16_t type : {17, 40, 65535}) {
    settings.imageType = type;
    DitherLines(grey.data(), out.data(), 8, 1);
    EXPECT_EQ(bits(out, 8), "10101010");
  }
  EXPECT_EQ(PixelTypeForImageType(0), PIXEL_TYPE_RGB);
  EXPECT_EQ(PixelTypeForImageType(1), PIXEL_TYPE_RGB);
  EXPECT_EQ(PixelTypeForImageType(2), 1);
  EXPECT_EQ(PixelTypeForImageType(7), 1);
}

namespace {

// A converter geometry for one-channel lines.
void setGeometry(CLineConverter& c, int sw, int sl, int dw, int dl) {
  c.bytesPerPixel = 1;
  c.sourceWidth = static_cast<uint16_t>(sw);
  c.sourceLines = static_cast<uint16_t>(sl);
  // One byte a pixel and no padding, so a line's byte count equals its width on both sides.
  c.sourceBytesPerLine = sw;
  c.destinationWidth = static_cast<uint16_t>(dw);
  c.destinationLines = static_cast<uint16_t>(dl);
  c.destinationBytesPerLine = dw;
}

// Enlarges `source` fed in blocks of `blockLines` lines.
std::vector<uint8_t> enlarge(const std::vector<uint8_t>& source, int sw, int sl, int dw, int dl, int blockLines,
                             std::vector<int>* perFetch = nullptr) {
  // The geometry is filled in before the enlarger is built on it. The enlarger works on this same
  // converter object: each turn of the loop hands over a block by writing the converter's fields.
  CLineConverter c;
  setGeometry(c, sw, sl, dw, dl);
  CLineEnlarger e(c);
  std::vector<uint8_t> out(size_t(dw) * dl + dw, 0);
  int written = 0;
  for (int first = 0; first < sl; first += blockLines) {
    c.sourceBlock = const_cast<uint8_t*>(source.data()) + size_t(first) * sw;
    // The last block may be short: 10 lines in blocks of 4 arrive as 4, 4 and 2.
    c.sourceLinesAttached = static_cast<uint16_t>(std::min(blockLines, sl - first));
    c.sourceLinesUsed = 0;
    // There is one Fetch for each block, with room for all the rows still due. It has to use the
    // block up, because the next turn replaces it.
    const int n = e.Fetch(out.data() + size_t(written) * dw, dl - written);
    if (perFetch) perFetch->push_back(n);
    written += n;
  }
  out.resize(size_t(written) * dw);
  return out;
}

}  // namespace

TEST(LineEnlarger, ThreeLinesToSevenInterpolateTowardsTheNext) {
  const std::vector<uint8_t> source = {0, 90, 180};
  const std::vector<uint8_t> out = enlarge(source, 1, 3, 1, 7, 3);
  // Steps give 3, 2 and 2 rows; the last step pairs line 2 with itself.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 30, 60, 90, 135, 180, 180}));
}

TEST(LineEnlarger, WidensRowsBetweenNeighbours) {
  const std::vector<uint8_t> source = {0, 200, 0, 200};
  const std::vector<uint8_t> out = enlarge(source, 2, 2, 5, 2, 2);
  // The first pixel covers three outputs, 0, 200/3 and 400/3, cut to 0, 66 and 133. The second has
  // no right neighbour and repeats 200.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), (std::vector<uint8_t>{0, 66, 133, 200, 200}));
}

// Each row is blended with the following source line, which for the last line of a block lies in
// the next one. In blocks of one line every pair straddles a boundary, and the result must still
// equal the single-block run.
TEST(LineEnlarger, BlockBoundariesLoseNoRow) {
  std::vector<uint8_t> source(10 * 4);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 5);
  const std::vector<uint8_t> whole = enlarge(source, 4, 10, 9, 23, 10);
  for (int block : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(block);
    std::vector<int> perFetch;
    EXPECT_EQ(enlarge(source, 4, 10, 9, 23, block, &perFetch), whole);
  }
  EXPECT_EQ(whole.size(), 9u * 23);
}

TEST(ModelConstants, ByDeviceTypeAndSensorVariant) {
  ApplyModelConstants(6);
  EXPECT_EQ(channelLineDelay[0], 16);
  EXPECT_EQ(channelLineDelay[2], 0);
  EXPECT_TRUE(reversedSensorFlag);
  EXPECT_EQ(maxOpticalResolution, 600);
  ApplyModelConstants(2);
  EXPECT_FALSE(colourLineDelays);
  EXPECT_FALSE(reversedSensorFlag);
  EXPECT_EQ(maxOpticalResolution, 400);
  // This relies on the call before it: the 400 is what type 2 left behind.
  ApplyModelConstants(12);
  EXPECT_EQ(maxOpticalResolution, 400);  // unchanged for unknown models
  ApplyModelConstants(5);
  EXPECT_EQ(channelLineDelay[1], 7);
  EXPECT_EQ(channelLineDelay[2], 15);
  EXPECT_EQ(maxOpticalResolution, 300);
}

TEST(ScanBuffer, LargestBlockIsBounded) {
  EXPECT_EQ(ProbeLargestBlock(5000), 5000u);
  // 0xF0000 is 983040 bytes, the block size from which the whole-sheet test below works out its
  // lines per block.
  EXPECT_EQ(ProbeLargestBlock(4u << 20), 0xF0000u);
}

// The transfers hand the converter the driver's blocks and take its lines
// in chunks. Above the optical resolution, at every resolution, the whole
// sheet's length comes out: every line of the page, the last rows being
// the sheet's last line. Each mode: bytes a pixel, and the bytes of one
// delivered line, which set the chunk (line art packs 8 pixels a byte).
TEST(LineConverter, EnlargingTheWholeSheetDeliversEveryLine) {
  const BOOL savedTables = toneTablesActive;
  toneTablesActive = FALSE;
  transferState = TransferState{};
  const int sensorWidth = 2544;  // 8.48 in at 300 dpi
  const int sourceLines = 3300;  // 11 in
  struct Mode {
    const char* name;
    int channels;
    bool packed;
  } modes[] = {{"grey", 1, false}, {"colour", 3, false}, {"line art", 1, true}};
  for (const Mode& m : modes) {
    for (int dpi = 301; dpi <= 600; ++dpi) {
      SCOPED_TRACE(std::string(m.name) + " " + std::to_string(dpi));
      // That is 386 lines for one channel and 128 for three, so the sheet ends in a partial block
      // of 212 or 100 lines.
      const int blockLines = 983040 / (sensorWidth * m.channels);
      const int width = sensorWidth * dpi / 300;
      const int lineBytes = m.packed ? (width + 7) / 8 : width * m.channels;
      // Grey and colour lines are so long that the minimum of 32 always applies. Line art gets 205
      // lines at 301 dpi and 103 at 600.
      const int chunk = std::max(32, 65536 / lineBytes);
      const int lines = sourceLines * dpi / 300;
      // Narrow lines keep it quick: the line count is what is at stake.
      CLineConverter c;
      c.SetGeometry(1, sourceLines, 2, lines, m.channels);
      std::vector<uint8_t> block(size_t(blockLines) * m.channels), out(size_t(chunk) * 2 * m.channels);
      int read = 0, delivered = 0;
      bool stopped = false;
      uint8_t last = 0;
      while (delivered < lines && !stopped) {
        const int want = std::min(chunk, lines - delivered);
        int produced = 0;
        while (produced < want) {
          // The converter asks for the next block through this flag. If it asks when the sheet has
          // been read to its end, stopped leaves both loops and the line count below fails.
          if (c.exhausted) {
            const int n = std::min(blockLines, sourceLines - read);
            if (n == 0) {
              stopped = true;
              break;
            }
            // Every sample of a line carries the line number times 7, modulo 256. The same buffer
            // is refilled each time, so the previous block's last line is no longer in it when the
            // new one is attached.
            for (int i = 0; i < n * m.channels; ++i) block[i] = uint8_t((read + i / m.channels) * 7);
            read += n;
            c.Attach(block.data(), n);
          }
          const int got = c.Fetch(out.data() + size_t(produced) * 2 * m.channels, want - produced);
          produced += got;
          // No rows and no request for a block would repeat forever, so a stalled converter ends
          // the loop and shows up as a short page.
          if (got == 0 && !c.exhausted) break;
        }
        if (produced > 0) last = out[size_t(produced) * 2 * m.channels - 1];
        delivered += produced;
        if (produced == 0) break;
      }
      ASSERT_EQ(delivered, lines);
      EXPECT_EQ(read, sourceLines);
      // The last step pairs the last line with itself; the interpolation
      // truncates, so its rows may be one below it.
      EXPECT_NEAR(last, uint8_t((sourceLines - 1) * 7), 1);
    }
  }
  toneTablesActive = savedTables;
}
