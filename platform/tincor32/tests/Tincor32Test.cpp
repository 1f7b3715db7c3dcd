// Colour enhancement as the desktop program drives it: result sizes by
// resolution band, grey levels and the threshold, progress, the failing
// start-up setting, and a tinted colour page that the recogniser then reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Caldev32.h"
#include "TempFolder.h"
#include "TextPage.h"
#include "Tincor32.h"

namespace {

// Shared by the tests because the callback has no context argument; values pile up until a test
// clears them.
std::vector<int32_t> progressSeen;

int32_t __cdecl recordProgress(int32_t value) {
  progressSeen.push_back(value);
  return 0;
}

// Rounds a row up to whole 32-bit words: 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
int32_t dibStride(int32_t width, int32_t bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

// The status stays -1 when TcxSize refuses the page, so tests assert it before they read any bits.
struct Result {
  int32_t status = -1;
  int32_t width = 0, height = 0, dpi = 0;
  int16_t bitsPerPixel = 0;
  std::vector<uint8_t> bits;  // bottom-up 1-bit rows, ink 0
  bool guardIntact = false;

  bool white(int32_t x, int32_t yFromBottom) const {
    const int32_t stride = dibStride(width, 1);
    // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted right by 5.
    return (bits[static_cast<size_t>(yFromBottom) * stride + x / 8] >> (7 - x % 8)) & 1;
  }
};

// Sizes the result as the program does and processes into a block with a
// guard band behind it.
Result enhance(const std::vector<uint8_t>& source, int32_t width, int32_t height,
               int32_t bitsPerPixel, int32_t dpi) {
  Result result;
  const int32_t size = TcxSize(width, height, bitsPerPixel, dpi, kTcxModeBilevel);
  if (size <= 0) return result;
  // The 64 bytes past the reported size hold 0xA5, so a write beyond the size shows up as a
  // changed byte.
  std::vector<uint8_t> block(static_cast<size_t>(size) + 64, 0xA5);
  result.status = TcxProcess(source.data(), width, dibStride(width, bitsPerPixel), height,
                             bitsPerPixel, dpi, kTcxModeBilevel, block.data(), &result.width,
                             &result.height, &result.bitsPerPixel, &result.dpi, recordProgress, 0);
  result.guardIntact = true;
  for (size_t i = static_cast<size_t>(size); i < block.size(); ++i)
    result.guardIntact = result.guardIntact && block[i] == 0xA5;
  block.resize(static_cast<size_t>(size));
  result.bits = block;
  return result;
}

// An 8-bit page of index 200 with a dark square of index 40 at the bottom left.
std::vector<uint8_t> squarePage(int32_t width, int32_t height, int32_t square) {
  const int32_t stride = dibStride(width, 8);
  std::vector<uint8_t> page(static_cast<size_t>(stride) * height, 200);
  // Rows are bottom-up, so the first rows in memory are the lowest ones of the picture.
  for (int32_t y = 0; y < square; ++y) std::memset(&page[static_cast<size_t>(y) * stride], 40, square);
  return page;
}

// Covers both edges of the doubling band, 130 and 170, and their neighbours 129 and 171. A doubled
// row of 3400 bits needs 107 words, 428 bytes; a plain one of 1700 bits needs 54 words, 216 bytes.
TEST(Tincor, ResultSizeFollowsTheResolutionBands) {
  struct Case {
    int32_t width, height, bits, dpi;
    int32_t bytes;
  } cases[] = {
      {1700, 2200, 24, 150, 428 * 4400},  // doubled: 3400 pixels a row
      {1700, 2200, 24, 130, 428 * 4400},
      {1700, 2200, 8, 170, 428 * 4400},
      {1700, 2200, 8, 171, 216 * 2200},   // at its size
      {1700, 2200, 4, 200, 216 * 2200},
      {1700, 2200, 24, 300, 216 * 2200},
      {1700, 2200, 8, 129, 216 * 2200},
      {33, 1, 8, 300, 8},
      {1700, 2200, 1, 300, 0},            // already bilevel
      {1700, 2200, 16, 300, 0},
      {0, 2200, 8, 300, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TcxSize(c.width, c.height, c.bits, c.dpi, kTcxModeBilevel), c.bytes)
        << c.width << " x " << c.height << " at " << c.bits << " bits, " << c.dpi << " dpi";
  EXPECT_EQ(TcxSize(1700, 2200, 8, 300, 0), 0);  // an unknown mode
}

// At 150 dpi the 40 by 30 page comes out as 80 by 60 at 300 dpi. Its 10 pixel square then covers 0
// to 19 in both directions, so the checks sit on either side of that edge.
TEST(Tincor, EightBitIndexesAreGreyLevelsAndLowPagesComeOutDoubled) {
  progressSeen.clear();
  const Result result = enhance(squarePage(40, 30, 10), 40, 30, 8, 150);
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(result.guardIntact);
  EXPECT_EQ(result.width, 80);
  EXPECT_EQ(result.height, 60);
  EXPECT_EQ(result.bitsPerPixel, 1);
  EXPECT_EQ(result.dpi, 300);
  EXPECT_FALSE(result.white(0, 0));
  EXPECT_FALSE(result.white(19, 19));  // the square doubled
  EXPECT_TRUE(result.white(20, 19));
  EXPECT_TRUE(result.white(19, 20));
  EXPECT_TRUE(result.white(79, 59));

  // Ends the test on an empty list, since front and back need at least one value.
  ASSERT_FALSE(progressSeen.empty());
  EXPECT_EQ(progressSeen.front(), 0);
  EXPECT_EQ(progressSeen.back(), 100);
  for (size_t i = 1; i < progressSeen.size(); ++i) EXPECT_LE(progressSeen[i - 1], progressSeen[i]);
}

TEST(Tincor, FourBitIndexesCountSeventeenLevelsEach) {
  // Left half index 3 (grey 51), right half index 12 (grey 204), at 200 dpi.
  const int32_t width = 16, height = 4, stride = dibStride(width, 4);
  std::vector<uint8_t> page(static_cast<size_t>(stride) * height);
  // A byte holds two pixels, so the 8 bytes of a row are four of 0x33 and four of 0xCC, and the
  // edge falls between pixels 7 and 8.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width / 2; ++x) page[static_cast<size_t>(y) * stride + x] = x < 4 ? 0x33 : 0xCC;
  const Result result = enhance(page, width, height, 4, 200);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.width, 16);
  EXPECT_EQ(result.dpi, 200);
  EXPECT_FALSE(result.white(7, 2));
  EXPECT_TRUE(result.white(8, 2));
}

// All source bytes are 180, so the pixels share one grey level and the threshold is -1, which no
// level lies at or below.
TEST(Tincor, BlankPageHasNoInk) {
  const Result result = enhance(std::vector<uint8_t>(static_cast<size_t>(dibStride(20, 24)) * 5, 180),
                                20, 5, 24, 300);
  ASSERT_EQ(result.status, 0);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 20; ++x) EXPECT_TRUE(result.white(x, y)) << x << "," << y;
}

TEST(Tincor, SettingsFailStartUpAndLogTheCalls) {
  TempFolder folder;
  const std::string log = folder.file("tincor.log");
  SetEnvironmentVariableA("TINCOR32_LOG", log.c_str());
  // With :1 the first call fails and the second succeeds; the bare name set further down fails the
  // call that follows it.
  SetEnvironmentVariableA("TINCOR32_FAIL", "TcxInit:1");
  EXPECT_NE(TcxInit(), 0);
  EXPECT_EQ(TcxInit(), 0);  // the next page tries again and succeeds
  TcxSize(1700, 2200, 24, 150, kTcxModeBilevel);
  SetEnvironmentVariableA("TINCOR32_FAIL", "TcxProcess");
  int32_t w, h, dpi;
  int16_t bits;
  uint8_t pixel[4] = {}, out[4];
  // The arguments are valid, a 3 byte pixel in a 4 byte row and room for 4 result bytes, so the
  // failure can come from the setting alone.
  EXPECT_NE(TcxProcess(pixel, 1, 4, 1, 24, 300, kTcxModeBilevel, out, &w, &h, &bits, &dpi,
                       nullptr, 0),
            0);
  // The environment belongs to the whole process, so settings left in place would also act on
  // later tests.
  SetEnvironmentVariableA("TINCOR32_FAIL", nullptr);
  SetEnvironmentVariableA("TINCOR32_LOG", nullptr);

  const std::vector<unsigned char> bytes = TempFolder::readFile(log);
  // Failed calls are logged as well. Pointers appear as labels rather than addresses, which keeps
  // the text the same on each run; 2105344 is 0x202000 in decimal.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "TcxInit()\nTcxInit()\nTcxSize(1700, 2200, 24, 150, 2105344)\n"
            "TcxProcess(bits, 1, 4, 1, 24, 300, 2105344, bits, out, out, out, out, null, 0)\n");
}

// The result as the recogniser takes it: rows top first, padded to 16
// pixels, ink 1.
TextPage forRecognizer(const Result& result) {
  TextPage page;
  page.width = (result.width + 15) / 16 * 16;
  page.height = result.height;
  // For 1200 pixels rowBytes is 150 and the DIB stride 152, so the last two padding bytes are left
  // out.
  const int32_t rowBytes = page.width / 8;
  const int32_t stride = dibStride(result.width, 1);
  page.bits.assign(static_cast<size_t>(rowBytes) * page.height, 0);
  for (int32_t row = 0; row < page.height; ++row)
    for (int32_t i = 0; i < rowBytes && i < stride; ++i)
      page.bits[static_cast<size_t>(row) * rowBytes + i] = static_cast<uint8_t>(
          ~result.bits[static_cast<size_t>(page.height - 1 - row) * stride + i]);
  return page;
}

TEST(Tincor, TintedColourPageIsReadAfterEnhancement) {
  const std::wstring sentence = L"The quick brown fox jumps over the lazy dog.";
  // Dark blue on a tinted page, smoothed as a colour scan is.
  const std::vector<uint8_t> page = drawTextDib(1200, 160, 24, false, RGB(250, 226, 170),
                                                RGB(30, 40, 110), {sentence}, 34,
                                                ANTIALIASED_QUALITY);
  const Result result = enhance(page, 1200, 160, 24, 200);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(result.dpi, 200);

  TempFolder folder;
  ASSERT_EQ(startEngine(folder.path(), 0, 1, nullptr), 0);
  const std::string stem = folder.file("00002");
  // The page is stored under the stem plus -01.pda, while the export below is given the stem
  // alone.
  ASSERT_EQ(recognizeTextPage(forRecognizer(result), result.dpi, stem + "-01.pda"), 0);
  const std::string output = folder.file("00002.txt");
  TempFolder::writeFile(output, {});
  ASSERT_EQ(CaldevExport(0, stem.c_str(), 1, -1, output.c_str(), 101, 4096, 0), 0);
  CaldevStopEngine();
  const std::vector<unsigned char> bytes = TempFolder::readFile(output);
  const std::string text(bytes.begin(), bytes.end());
  // Looks for single words, so a misread elsewhere or a different line layout does not fail the
  // test.
  for (const char* word : {"quick", "brown", "fox", "jumps", "lazy", "dog"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
}

}  // namespace
