// The preview window: its drawing primitives and tables, the work files,
// the prescan against the emulated scanner, the mouse tools, the rulers and
// the picks, driven through the real window.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "CursorInfo.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "IniSettings.h"
#include "JobList.h"
#include "MemoryCanvas.h"
#include "PreviewFrames.h"
#include "PreviewRuler.h"
#include "PreviewWnd.h"
#include "PreviewSessionFixture.h"
#include "PreviewWorkFile.h"
#include "ScanTestSupport.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "ScreenShot.h"
#include "TestSheets.h"

namespace {

// A canvas made without a fill colour starts out in kUntouched, so a pixel that still has this
// value was reached by no drawing call.
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kUntouched = MemoryCanvas::kUntouched;

// A file that cannot be opened gives an empty vector, which then fails the size and content checks
// instead of stopping here. Binary mode keeps pixel bytes that look like line ends as they are.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncating matters when the new content is shorter than the old file: no old pixels stay behind
// it.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Bytes too short for a header give one full of zeros, so the field checks that follow fail
// without reading past the data.
PreviewFileHeader headerOf(const std::vector<uint8_t>& bytes) {
  PreviewFileHeader h = {};
  if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

// --- tables and primitives --------------------------------------------------

TEST(PreviewFrames, ReversibleColourMovesEachChannelByHalfAndIsItsOwnInverse) {
  // The pairs lie on both sides of the jumps at 64 and 192. All of them fit flipping the two top
  // bits of a channel: 64 ^ 0xC0 = 128 and 255 ^ 0xC0 = 63.
  const struct {
    int in, out;
  } cases[] = {{0, 192}, {63, 255}, {64, 128}, {191, 127}, {192, 0}, {255, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReversibleColor(RGB(c.in, c.in, c.in)), RGB(c.out, c.out, c.out)) << c.in;
    // Green alone, with the other channels at 0, shows that a channel is changed by its own value
    // and not by its neighbour's.
    EXPECT_EQ(GetGValue(ReversibleColor(RGB(0, c.in, 0))), c.out);
  }
  // Each of the 256 values must come back after two passes. The three channels run through their
  // values differently, so mixed-up channels would show as well.
  for (int v = 0; v < 256; ++v) {
    const COLORREF c = RGB(v, 255 - v, v / 2);
    EXPECT_EQ(ReversibleColor(ReversibleColor(c)), c) << v;
  }
}

TEST(PreviewFrames, HitTestZonesAreStrictAndCornersWinOverEdges) {
  // A grip reaches less than 5 pixels from its edge: 104 is still on the corner, while 105 is not.
  // The point (105, 105), exactly 5 from both edges, is neither corner nor inside and gives 0, as
  // does (95, 150) on the outer side. Zone 10 needs a point beyond bounds, such as x 401 or y 19.
  const RECT frame = {100, 100, 200, 200}, bounds = {20, 20, 400, 400};
  const struct {
    int x, y, zone;
  } cases[] = {{150, 150, 1}, {104, 104, 2}, {196, 104, 3}, {196, 196, 4}, {104, 196, 5}, {102, 150, 6},
               {198, 150, 7}, {150, 103, 8}, {150, 197, 9}, {105, 105, 0}, {401, 150, 10}, {95, 150, 0},
               {100, 100, 2}, {150, 19, 10}};
  for (const auto& c : cases) EXPECT_EQ(FrameZone(frame, POINT{c.x, c.y}, bounds), c.zone) << c.x << "," << c.y;
}

TEST(PreviewFrames, ClampKeepsAnAreaInsideTheMaximumAndResetsTheRest) {
  // A maximum of 8500 x 11500 makes 8499 and 11499 the last valid coordinates. A 4054 area that
  // only reaches too far is cut, 9000 to 8499. One that starts past the maximum or has its left
  // beyond its right falls back to the whole area and to 4053. A 4053 input gets the whole area
  // whatever rectangle it brings.
  const struct {
    RECT in;
    int kind;
    RECT out;
    int result;
  } cases[] = {
      {{0, 0, 9000, 5000}, 4054, {0, 0, 8499, 5000}, 4054},
      {{9000, 0, 9500, 100}, 4054, {0, 0, 8499, 11499}, 4053},
      {{10, 10, 20, 20}, 4053, {0, 0, 8499, 11499}, 4053},
      {{5000, 0, 100, 100}, 4054, {0, 0, 8499, 11499}, 4053},
      {{100, 200, 3000, 4000}, 4054, {100, 200, 3000, 4000}, 4054},
      {{0, 12000, 100, 100}, 4054, {0, 0, 8499, 11499}, 4053},
  };
  for (const auto& c : cases) {
    // ClampToScanArea changes the rectangle it is given, so it works on a copy and the copy is
    // compared afterwards.
    RECT r = c.in;
    EXPECT_EQ(ClampToScanArea(r, c.kind, 8500, 11500), c.result);
    EXPECT_TRUE(EqualRect(&r, &c.out)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
}

TEST(PreviewFrames, DashedLineDrawsFiveAOneUntouchedFourBAndStopsBeforeItsEnd) {
  MemoryCanvas canvas(40, 10);
  // The pattern repeats every 10 pixels: 0 to 4 black, 5 left alone, 6 to 9 white, 10 to 14 black
  // again. Pixel 20 is the given end and is not drawn.
  DrawDashedLine(canvas.dc(), 0, 0, 20, 0, 1);
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(canvas.pixel(x, 0), kBlack) << x;
  EXPECT_EQ(canvas.pixel(5, 0), kUntouched);
  for (int x = 6; x <= 9; ++x) EXPECT_EQ(canvas.pixel(x, 0), kWhite) << x;
  for (int x = 10; x <= 14; ++x) EXPECT_EQ(canvas.pixel(x, 0), kBlack) << x;
  EXPECT_EQ(canvas.pixel(20, 0), kUntouched);
  // The last argument chooses the leading colour: with 0, white and black change places and the
  // gaps stay where they were.
  DrawDashedLine(canvas.dc(), 0, 2, 20, 2, 0);
  EXPECT_EQ(canvas.pixel(0, 2), kWhite);
  EXPECT_EQ(canvas.pixel(6, 2), kBlack);
  // Slanted and empty lines draw nothing.
  MemoryCanvas other(20, 20);
  DrawDashedLine(other.dc(), 0, 0, 10, 10, 1);
  DrawDashedLine(other.dc(), 3, 3, 3, 3, 1);
  DrawDottedLine(other.dc(), 0, 0, 10, 10);
  EXPECT_TRUE(other.untouched());
}

TEST(PreviewFrames, AFrameWithoutWidthHasNoTopOrBottomEdge) {
  MemoryCanvas canvas(60, 60);
  const RECT clip = {0, 0, 59, 59};
  // Left equals right, so the top and bottom edges would run from x 10 to x 10. Such an empty line
  // draws nothing, and the pixels from 11 to 39 prove it.
  DrawDashedFrame(canvas.dc(), RECT{10, 10, 10, 40}, clip, 1);
  EXPECT_EQ(canvas.pixel(10, 12), kBlack);  // the left edge, dashed from its upper end
  for (int x = 11; x < 40; ++x) EXPECT_EQ(canvas.pixel(x, 10), kUntouched) << x;
  MemoryCanvas flat(60, 60);
  // The same with the height at 0: the horizontal edge stays and starts black, and no side runs
  // down from it.
  DrawDashedFrame(flat.dc(), RECT{10, 10, 40, 10}, clip, 1);
  EXPECT_EQ(flat.pixel(10, 10), kBlack);
  for (int y = 11; y < 40; ++y) EXPECT_EQ(flat.pixel(10, y), kUntouched) << y;
}

// Every pixel of the canvas as it is.
std::vector<COLORREF> pixelsOf(const MemoryCanvas& c) {
  std::vector<COLORREF> out;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) out.push_back(c.pixel(x, y));
  return out;
}

TEST(PreviewFrames, RubberFrameAndSizeLabelDrawnTwiceLeaveThePictureAsItWas) {
  MemoryCanvas canvas(120, 80, RGB(40, 130, 200));
  // Scattered pixels in many colours. Erasing by painting one fixed colour could pass on a plain
  // picture but not on this one.
  for (int x = 0; x < 120; x += 3) ::SetPixel(canvas.dc(), x, x % 80, RGB(x * 2, 255 - x, 90));
  const std::vector<COLORREF> before = pixelsOf(canvas);
  const RECT image = {17, 17, 119, 79}, frame = {20, 20, 90, 60};
  DrawRubberFrame(canvas.dc(), frame, image);
  // Without this check, a function that draws nothing would pass the comparison after the second
  // call.
  EXPECT_NE(pixelsOf(canvas), before);
  DrawRubberFrame(canvas.dc(), frame, image);
  EXPECT_EQ(pixelsOf(canvas), before);
  // The label has to undo itself in the same way, or its digits would stay on the image after a
  // drag.
  DrawSizeLabel(canvas.dc(), 100, 70, 1234, 567, image, 1);
  EXPECT_NE(pixelsOf(canvas), before);
  DrawSizeLabel(canvas.dc(), 100, 70, 1234, 567, image, 1);
  EXPECT_EQ(pixelsOf(canvas), before);
}

TEST(PreviewSizes, ImageSizeEstimateAndPixelLabelSteps) {
  ScanSettings s = {};
  s.pixelType = PIXEL_TYPE_RGB;
  s.bitsPerSample = 8;
  s.resolution = 600;
  s.frameRight = 8000;
  s.frameBottom = 10000;
  // Starts at a value other than 0, so the check below proves that the estimate writes the flag.
  uint32_t kb = 0, tooLarge = 7;
  EstimateImageSize(s, &kb, &tooLarge);
  // Frames count in thousandths of an inch: 8000 x 10000 at 600 dpi are 4800 x 6000 pixels. At
  // three bytes each that is 86400000 bytes or 84375 KB, and the estimate comes out 7 KB above it.
  EXPECT_EQ(kb, 84382u);
  EXPECT_EQ(tooLarge, 0u);
  // Pixels shown -> tenths of a pixel between labels: from 2501 to 25000
  // pixels 1000 pixels up to 5000 shown, 2000 up to 11000 (where 5000 would
  // leave barely two), 5000 beyond; fewer and more pixels keep two to five
  // and a half labels, down to a fifth of a pixel on a ruler that shows
  // less than one.
  const struct {
    float shown;
    int tenths;
  } spacings[] = {{0.9f, 2},      {1.9f, 5},       {3, 10},         {5, 10},          {5.5f, 20},
                  {850, 2000},    {2500, 5000},    {2501, 10000},   {5000, 10000},    {5001, 20000},
                  {10000, 20000}, {10001, 20000},  {10999, 20000},  {11000, 50000},   {25000, 50000},
                  {25001, 100000}, {55195, 200000}};
  // The step is returned in thousandths of a pixel, hence the factor 100: 10 tenths, one pixel,
  // come back as 1000.
  for (const auto& c : spacings) EXPECT_EQ(RulerLabelStep(UNIT_PIXEL, c.shown), c.tenths * 100) << c.shown;
  // Zoom 0 counts as 100 %, 8 is the largest step, and 9, one past it, has no percentage and gives
  // 0.
  EXPECT_EQ(ZoomPercent(0), 100);
  EXPECT_EQ(ZoomPercent(8), 800);
  EXPECT_EQ(ZoomPercent(9), 0);
}

// Lays a ruler along an image of the given pixels that starts at client x 17, and returns the
// labels of its long ticks in order. Short ticks and long ones without a label are left out.
std::vector<int> longLabels(int unit, float extent, int pixels, int zoom = 1) {
  PreviewRuler r = {};
  r.unit = static_cast<uint16_t>(unit);
  r.length = static_cast<uint16_t>(pixels);
  r.first = 0;
  // The last position is inclusive, 169 for 170 pixels at zoom 1, while the right side of the
  // rectangle below is exclusive, 187.
  r.last = static_cast<uint16_t>(pixels * zoom - 1);
  r.rect = RECT{17, 1, 17 + pixels * zoom, 17};
  const RulerScale scale = {extent, zoom, 300};
  std::vector<int> labels;
  for (const RulerTick& t : RulerTicks(r, false, scale))
    if (t.isLong && t.labelled) labels.push_back(t.label);
  return labels;
}

TEST(PreviewRulers, LongTickLabelsOfAWholeBedImageAtZoomOne) {
  // An extent of 8499 is 8.499 inch, so the last whole inch is 8. In the next two units it is
  // about 21.6 cm and 216 mm, which end the labels at 20 and at 200.
  EXPECT_EQ(longLabels(0, 8499, 170), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(longLabels(1, 8499, 170), (std::vector<int>{5, 10, 15, 20}));
  EXPECT_EQ(longLabels(2, 8499, 170), (std::vector<int>{50, 100, 150, 200}));
  EXPECT_EQ(longLabels(3, 8499, 170), (std::vector<int>{100, 300, 500}));
  // A stored unit outside the table counts as inch.
  EXPECT_EQ(longLabels(9, 8499, 170), longLabels(0, 8499, 170));
}

TEST(PreviewRulers, OriginsOfAnAreaNotStartingAtZeroAreFormedIn32Bits) {
  uint16_t first = 0, last = 0;
  // 1700 zoomed pixels over an area from 4000 to 8499 of an 8499 bed.
  RulerOrigin(1700, 8499, 4000, 8499, 10, 160, &first, &last);
  // The area from 4000 to 8499 counts both ends and is 4500 wide, so the whole bed would take 1700
  // * 8499 / 4500 = 3210 zoomed pixels. The area then starts at 4000 * 3210 / 8499 + 10 = 1520.
  // The product 4000 * 3210 is 12840000, far more than 16 bits hold.
  const uint32_t s = 1700u * 8499u / 4500u;
  EXPECT_EQ(first, 4000u * s / 8499u + 10u);
  // The ruler is 160 long and its last position is inclusive: 1520 + 159 = 1679.
  EXPECT_EQ(last, first + 159);
}

TEST(PreviewWorkFiles, TheHeaderCheckCountsTheImageIn64BitsAgainstTheFileSize) {
  // The other fields hold plausible values, so only the dimensions and the file size decide
  // whether a case is usable.
  PreviewFileHeader h = {};
  h.headerSize = 64;
  h.pixelType = 14;
  h.bitsPerSample = 8;
  h.areaRight = 8499;
  h.areaBottom = 11499;
  const struct {
    uint16_t width, height;
    uint64_t fileSize;
    bool usable;
  } cases[] = {{65535, 21846, 64 + 65534, false},          // 32-bit product wraps to 65534
               {65535, 21846, 64 + 4295032830ull, false},  // one read cannot take it
               {65535, 65535, 64 + 12884705280ull, false},
               {20, 30, 64 + 1800, true},
               {20, 30, 64 + 1799, false}};
  for (const auto& c : cases) {
    h.pixelsPerLine = c.width;
    h.lineCount = c.height;
    // This pixel type takes three bytes a pixel: 20 x 30 needs 1800 bytes after the 64 of the
    // header. A file with 1799 is one byte short and is refused.
    EXPECT_EQ(PreviewImageBytes(h), uint64_t(c.width) * c.height * 3);
    EXPECT_EQ(IsUsablePreviewHeader(h, c.fileSize), c.usable) << c.width << "x" << c.height << " " << c.fileSize;
  }
}

// --- the window in a scanner session ----------------------------------------

TEST_F(PreviewSessionTest, ThePreviewAreaIsClampedThroughTheSettingsFile) {
  // capabilityRecord is shared by the whole program, so its limits are saved here and put back at
  // the end.
  const WORD savedWidth = capabilityRecord.maxWidth, savedLength = capabilityRecord.maxLength;
  capabilityRecord.maxWidth = 8500;
  capabilityRecord.maxLength = 11500;
  const struct {
    // The text is the kind followed by left, top, right and bottom. For nullptr the profile call
    // deletes the key, which covers a settings file without the entry.
    const char* stored;
    const char* written;
  } cases[] = {{"4054 0 0 9000 5000", "4054 0 0 8499 5000"},
               {"4054 9000 0 9500 100", "4053 0 0 8499 11499"},
               {"4053 10 10 20 20", "4053 0 0 8499 11499"},
               {nullptr, "4053 0 0 8499 11499"},
               {"4054 5000 0 100 100", "4053 0 0 8499 11499"}};
  for (const auto& c : cases) {
    ::WritePrivateProfileStringA("Preview", "Preview Area", c.stored, theIniSettings.GetPath());
    {
      // Making and destroying the window object is enough to rewrite the entry. The inner scope
      // ends first, so the read below sees what both steps left in the file.
      CPreviewWnd window(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    }
    char text[64] = "";
    ::GetPrivateProfileStringA("Preview", "Preview Area", "", text, sizeof text, theIniSettings.GetPath());
    // EXPECT and not ASSERT: after a mismatch the loop goes on, and the lines that restore the
    // limits still run.
    EXPECT_STREQ(text, c.written) << (c.stored ? c.stored : "missing");
  }
  capabilityRecord.maxWidth = savedWidth;
  capabilityRecord.maxLength = savedLength;
}

TEST_F(PreviewSessionTest, AFreshWorkFolderGetsAWhitePageInBothWorkFiles) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  const WORD d = preview().GetFitResolution();
  ASSERT_GT(d, 0);
  const std::vector<uint8_t> src = fileBytes(source()), imp = fileBytes(image());
  // At start-up the unprocessed page and the rendered one are the same, byte for byte.
  EXPECT_EQ(src, imp);
  const PreviewFileHeader h = headerOf(src);
  // The text takes 31 characters with its trailing blank, so the zero that ends it stands at index
  // 31.
  EXPECT_EQ(std::string(h.title, 31), "Lintra Twain Module 32-bit(Epp ");
  EXPECT_EQ(h.title[31], 0);
  EXPECT_EQ(h.headerSize, 64u);
  EXPECT_EQ(h.scannerType, GetDeviceType());
  EXPECT_EQ(h.pixelType, 1);
  EXPECT_EQ(h.bitsPerSample, 8);
  EXPECT_EQ(h.resolution, d);
  EXPECT_EQ(h.areaLeft, 0u);
  EXPECT_EQ(h.areaTop, 0u);
  // The area stores the last coordinate inside it, so a width of 8500 gives 8499. The pixel counts
  // below are formed from the full width instead: 8500 at 50 dpi are 8500 * 50 / 1000 = 425
  // pixels.
  EXPECT_EQ(h.areaRight, capabilityRecord.maxWidth - 1u);
  EXPECT_EQ(h.areaBottom, capabilityRecord.maxLength - 1u);
  EXPECT_EQ(h.pixelsPerLine, capabilityRecord.maxWidth * d / 1000);
  EXPECT_EQ(h.lineCount, capabilityRecord.maxLength * d / 1000);
  // A gray page has one byte a pixel. The exact size also shows that rows are not padded.
  ASSERT_EQ(src.size(), 64u + size_t(h.pixelsPerLine) * h.lineCount);
  EXPECT_TRUE(std::all_of(src.begin() + 64, src.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(prescanFlag, FALSE);

  // A colour job makes a colour page.
  currentSettings->imageType = IMAGE_TYPE_COLOUR;
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  ::DeleteFileA(source().c_str());
  // With its source file gone, the preview has to make a new page and takes the type from the
  // current job. The image file was not deleted, but it must be written again to match.
  preview().InitPreviewImage();
  const std::vector<uint8_t> colour = fileBytes(source());
  EXPECT_EQ(headerOf(colour).pixelType, 14);
  // The same pixel counts as the gray page, now with three bytes for each pixel.
  EXPECT_EQ(colour.size(), 64u + size_t(h.pixelsPerLine) * h.lineCount * 3);
  EXPECT_EQ(fileBytes(image()), colour);
}

TEST_F(PreviewSessionTest, AWorkFileOfAnotherScannerOrAnUnusableOneIsReplacedByTheWhitePage) {
  // 3: 65535 x 21846 colour pixels are 4295032830 bytes, 65534 when counted
  // in 32 bits; the file holds only those.
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    // Starts as a header that fits its 20 x 30 gray pixels, and each variant then spoils one
    // thing: the scanner type, the pixel type, the file length (100 of 600 image bytes) or the
    // dimensions. The resolution of 10 makes it easy to see afterwards whether the file was
    // replaced.
    PreviewFileHeader h = {};
    h.headerSize = 64;
    h.scannerType = 5;
    h.pixelType = 1;
    h.bitsPerSample = 8;
    h.resolution = 10;
    h.areaRight = 8499;
    h.areaBottom = 11499;
    h.pixelsPerLine = 20;
    h.lineCount = 30;
    if (variant == 0) h.scannerType = 3;
    if (variant == 1) h.pixelType = 3;
    std::vector<uint8_t> bytes(64 + 20 * 30, 0x40);
    if (variant == 2) bytes.resize(64 + 100);  // short
    if (variant == 3) {
      h.pixelType = 14;
      h.pixelsPerLine = 65535;
      h.lineCount = 21846;
      bytes.assign(64 + 65534, 0x40);
    }
    // The header goes in last, because assign in variant 3 fills the whole buffer, its first 64
    // bytes included.
    std::memcpy(bytes.data(), &h, sizeof h);
    // Written before the dialog opens, since the work file is loaded while the preview starts.
    writeBytes(source(), bytes);
    ASSERT_NE(openAndShow(), nullptr);
    const PreviewFileHeader now = headerOf(fileBytes(source()));
    EXPECT_EQ(now.scannerType, GetDeviceType());
    EXPECT_EQ(now.pixelType, 1);
    EXPECT_EQ(now.resolution, preview().GetFitResolution());
    // The file on disk and the image in memory must both be the new page.
    EXPECT_EQ(preview().ImageSize().cx, now.pixelsPerLine);
    // Ends the session in every round, so the next variant is met by a new start and not by a
    // preview that already holds an image.
    TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
  }
}

// A sheet of gray patches on white.
const SheetPatch kPatches[] = {{0.5, 0.5, 3.5, 3.0, 40, 40, 40},
                               {4.5, 0.5, 8.0, 3.0, 120, 120, 120},
                               {0.5, 4.0, 3.5, 7.0, 200, 200, 200}};

TEST_F(PreviewSessionTest, PrescanShowsTheSheetAndAFailedOneKeepsTheOldImage) {
  ASSERT_TRUE(loadTestSheet(8.5, 11.0, 255, 255, 255, std::vector<SheetPatch>(std::begin(kPatches),
                                                                             std::end(kPatches))))
      << KestLastError();
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const WORD d = p.GetFitResolution();
  // The session started with a gray page, and the offsets below count on a gray prescan with one
  // byte a pixel.
  ASSERT_EQ(p.Prescan(), TRUE);
  EXPECT_EQ(prescanFlag, FALSE);
  const std::vector<uint8_t> src = fileBytes(source());
  const PreviewFileHeader h = headerOf(src);
  EXPECT_EQ(h.resolution, d);
  // The pixel lookups below index straight into these bytes, so a short file has to end the test
  // here.
  ASSERT_GE(src.size(), 64u + size_t(h.pixelsPerLine) * h.lineCount);
  // The image the window shows (rendered through the tone tables).
  const uint8_t* rendered = static_cast<const uint8_t*>(::GlobalLock(p.fullPage.image));
  ASSERT_NE(rendered, nullptr);
  for (const SheetPatch& patch : kPatches) {
    // Patch positions are in inches, so the centre times the resolution gives the pixel: at 50 dpi
    // the first patch has x (0.5 + 3.5) / 2 * 50 = 100 and y 87. The centre keeps away from the
    // patch's edges.
    const int x = int((patch.left + patch.right) / 2 * d), y = int((patch.top + patch.bottom) / 2 * d);
    const int stored = src[64 + size_t(y) * h.pixelsPerLine + x];
    // The grays 40, 120 and 200 are 80 apart, so a tolerance of 16 cannot take one patch for
    // another.
    EXPECT_NEAR(stored, patch.r, 16) << x << "," << y;
    EXPECT_NEAR(rendered[size_t(y) * p.fullPage.width + x], patch.r, 16) << x << "," << y;
  }
  ::GlobalUnlock(p.fullPage.image);

  const HGLOBAL before = p.fullPage.image;
  // A detached scanner makes the next prescan fail. TearDown attaches it again.
  KestSetAttached(FALSE);
  theScannerDialog->Preview()->SaveRecord();
  EXPECT_EQ(p.Prescan(), FALSE);
  theScannerDialog->Preview()->RestoreRecord();
  EXPECT_EQ(prescanFlag, FALSE);
  // The same handle means that the failed prescan neither freed nor replaced the shown image, and
  // the source file must be unchanged too.
  EXPECT_EQ(p.fullPage.image, before);
  EXPECT_EQ(fileBytes(source()), src);
}

// Another sheet of the same size: what was 40 is 200 and the reverse.
const SheetPatch kOtherPatches[] = {{0.5, 0.5, 3.5, 3.0, 200, 200, 200},
                                    {4.5, 0.5, 8.0, 3.0, 120, 120, 120},
                                    {0.5, 4.0, 3.5, 7.0, 40, 40, 40}};

TEST_F(PreviewSessionTest, APrescanThatCannotWriteItsWorkFileShowsItsOwnPixels) {
  ASSERT_TRUE(loadTestSheet(8.5, 11.0, 255, 255, 255, std::vector<SheetPatch>(std::begin(kPatches),
                                                                             std::end(kPatches))))
      << KestLastError();
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const WORD d = p.GetFitResolution();
  ASSERT_EQ(p.Prescan(), TRUE);
  // What PREV.SRC must still hold after every blocked save below.
  const std::vector<uint8_t> first = fileBytes(source());
  // The save makes a file of this name next to the work file, so an obstacle can be put here as
  // well as on PREV.SRC.
  const std::string temporary = source() + ".tmp";

  enum Obstacle { heldAgainstWriters, heldAgainstDeletion, temporaryBlocked };
  const struct {
    const char* what;
    Obstacle obstacle;
  } cases[] = {{"PREV.SRC held open for reading only", heldAgainstWriters},
               {"PREV.SRC held open without delete sharing", heldAgainstDeletion},
               {"the temporary file cannot be made", temporaryBlocked}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The patches of 40 and 200 have changed places, so old pixels shown by mistake would be off
    // by 160.
    ASSERT_TRUE(loadTestSheet(8.5, 11.0, 255, 255, 255, std::vector<SheetPatch>(std::begin(kOtherPatches),
                                                                               std::end(kOtherPatches))))
        << KestLastError();
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.obstacle == temporaryBlocked) {
      // A directory that already has the name keeps a file from being created there.
      ASSERT_TRUE(::CreateDirectoryA(temporary.c_str(), nullptr));
    } else {
      // Sharing for reading only refuses others that want to write. Adding write sharing lets them
      // write but still keeps the file from being deleted or replaced, so the two handles block
      // different ways of saving.
      const DWORD share = c.obstacle == heldAgainstWriters ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
      lock = ::CreateFileA(source().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
      ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    }
    boxes.clear();
    // The scan itself worked, so the prescan counts as a success, and the failed save is reported
    // only by the message box.
    EXPECT_EQ(p.Prescan(), TRUE);
    // Closed before the next ASSERT, which would leave the test at once and keep the file locked.
    if (lock != INVALID_HANDLE_VALUE) ::CloseHandle(lock);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't write working file.");
    EXPECT_EQ(fileBytes(source()), first);
    if (c.obstacle == temporaryBlocked) {
      // Succeeds only if the directory is still there and empty, and clears the name for later
      // saves.
      EXPECT_TRUE(::RemoveDirectoryA(temporary.c_str()));
    } else {
      // Where the temporary file could be made, a failed save has to take it away again.
      EXPECT_EQ(::GetFileAttributesA(temporary.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    // The unprocessed copy, the shown image and what a refresh renders all
    // come from the new prescan.
    p.Refresh(FALSE);
    const uint8_t* shownPixels = static_cast<const uint8_t*>(::GlobalLock(p.fullPage.image));
    ASSERT_NE(shownPixels, nullptr);
    for (const SheetPatch& patch : kOtherPatches) {
      const int x = int((patch.left + patch.right) / 2 * d), y = int((patch.top + patch.bottom) / 2 * d);
      BYTE raw = 0;
      // This overload takes x before y and then a width and a height, unlike the one of
      // PreviewPane, which starts with y. It reads the unprocessed pixels, not the rendered ones.
      ASSERT_TRUE(p.ReadRegion(x, y, 1, 1, &raw));
      EXPECT_NEAR(raw, patch.r, 16) << x << "," << y;
      EXPECT_NEAR(shownPixels[size_t(y) * p.fullPage.width + x], patch.r, 16) << x << "," << y;
    }
    ::GlobalUnlock(p.fullPage.image);
  }
}

TEST_F(PreviewSessionTest, AWorkFileWriteThatStopsPartWayLeavesTheOldFileWhole) {
  ASSERT_NE(openAndShow(), nullptr);
  // The size that the save will work out for the current record. The buffer below must match it,
  // or the write would stop at another place.
  const uint64_t size = PreviewImageBytes(MakePreviewHeader(scanRecord, GetDeviceType()));
  // Pixels whose second half cannot be read: the write stops part way, as
  // on a full disk.
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  // Rounded up to whole pages: 244375 bytes in pages of 4096 need 60.
  const SIZE_T pages = SIZE_T((size + info.dwPageSize - 1) / info.dwPageSize);
  // With a single page, half of it would round down to none and nothing could be committed.
  ASSERT_GE(pages, 2u);
  uint8_t* pixels = static_cast<uint8_t*>(::VirtualAlloc(nullptr, pages * info.dwPageSize, MEM_RESERVE,
                                                         PAGE_NOACCESS));
  ASSERT_NE(pixels, nullptr);
  // Only the first half of the reserved range becomes readable, 30 of 60 pages. Reading on into
  // the second half fails.
  ASSERT_NE(::VirtualAlloc(pixels, pages / 2 * info.dwPageSize, MEM_COMMIT, PAGE_READWRITE), nullptr);
  for (UINT name : {IDS_PREVIEW_SOURCE_FILE, IDS_PREVIEW_IMAGE_FILE}) {
    const std::string path = PreviewWorkFilePath(name);
    SCOPED_TRACE(path);
    const std::vector<uint8_t> before = fileBytes(path);
    // Start-up left a complete page in both files, so a file that was cut short or half
    // overwritten would be noticed.
    ASSERT_EQ(before.size(), 64 + size);
    boxes.clear();
    EXPECT_FALSE(SaveWorkFile(nullptr, name, pixels));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't write working file.");
    // The old content must survive whole, and no temporary file may stay behind.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(::GetFileAttributesA((path + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  ::VirtualFree(pixels, 0, MEM_RELEASE);
  // The next start still shows the page.
  TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
  ASSERT_NE(openAndShow(), nullptr);
  EXPECT_EQ(preview().ImageSize().cx, headerOf(fileBytes(source())).pixelsPerLine);
}

TEST_F(PreviewSessionTest, ZoomIsBoundedAndScrollStepsAre20Across80Down) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const POINT centre = {p.imageRect.left + 30, p.imageRect.top + 30};
  // SetZoom returns 1 when the zoom changed and 0 when it did not. A request of 9 is limited to 8,
  // so asking for 8 next changes nothing, and 0 is raised to 1.
  EXPECT_EQ(p.SetZoom(centre, 9), 1);
  EXPECT_EQ(p.zoom, 8);
  EXPECT_EQ(p.SetZoom(centre, 8), 0);
  EXPECT_EQ(p.SetZoom(centre, 0), 1);
  EXPECT_EQ(p.zoom, 1);
  // Zoomed about the top-left corner, so the image has room to scroll right and down.
  ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 2), 1);
  const RECT v = p.fullPage.visible;
  ::SendMessageA(p.m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
  ::SendMessageA(p.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  // One line is 20 pixels across and 80 down, counted in zoomed pixels. One step left must lead
  // back to exactly the old position.
  EXPECT_EQ(p.fullPage.visible.left, v.left + 20);
  EXPECT_EQ(p.fullPage.visible.top, v.top + 80);
  ::SendMessageA(p.m_hWnd, WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(p.fullPage.visible.left, v.left);
  // The paper-length handle hides above 100 % and returns at 100 %.
  p.PlacePaperLengthHandle();
  EXPECT_FALSE(::IsWindowVisible(p.paperLengthHandle.m_hWnd));
  p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
  p.PlacePaperLengthHandle();
  EXPECT_TRUE(::IsWindowVisible(p.paperLengthHandle.m_hWnd));
}

// The start-up page: white with a black last row and column.
void writeEdgePage(const std::string& path) {
  std::vector<uint8_t> bytes = fileBytes(path);
  const PreviewFileHeader h = headerOf(bytes);
  // ASSERT needs a void function and on failure leaves only this one, not the test that called it.
  ASSERT_EQ(h.pixelType, 1);
  ASSERT_EQ(bytes.size(), 64u + size_t(h.pixelsPerLine) * h.lineCount);
  uint8_t* pixels = bytes.data() + 64;
  for (int y = 0; y < h.lineCount; ++y)
    for (int x = 0; x < h.pixelsPerLine; ++x)
      pixels[size_t(y) * h.pixelsPerLine + x] = (x == h.pixelsPerLine - 1 || y == h.lineCount - 1) ? 0 : 255;
  writeBytes(path, bytes);
}

TEST_F(PreviewSessionTest, AtEveryZoomTheLastRowAndColumnScrollIntoViewBesideTheScrollBars) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  // Opening the dialog has just made the white page. The edges are drawn into that file, and
  // InitPreviewImage then loads it again.
  writeEdgePage(source());
  CPreviewWnd& p = preview();
  p.InitPreviewImage();
  const int w = p.fullPage.width, h = p.fullPage.height;
  for (int z : {2, 4, 8}) {
    SCOPED_TRACE(z);
    // Back to 1 first, so that every zoom is reached from the same state and the next call has a
    // change to report.
    p.SetZoom(POINT{p.imageRect.left, p.imageRect.top}, 1);
    // The loop below scrolls 400 lines of 20 pixels, 8000 in all. That is more than the 3400
    // pixels of a 425-pixel row at zoom 8, so it ends at the limit.
    ASSERT_EQ(p.SetZoom(POINT{p.imageRect.right, p.imageRect.bottom}, z), 1);
    // Scrolled by line to the end, as the user would.
    for (int i = 0; i < 400; ++i) {
      ::SendMessageA(p.m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
      ::SendMessageA(p.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    }
    RECT client, window;
    p.GetClientRect(&client);
    // The window rectangle is in screen coordinates and needs right minus left, while the client
    // area starts at 0.
    p.GetWindowRect(&window);
    // Both scroll bars are there and take client space.
    ASSERT_LT(client.right, window.right - window.left);
    ASSERT_LT(client.bottom, window.bottom - window.top);
    // The visible range is inclusive: 425 pixels at zoom 4 end at 425 * 4 - 1 = 1699.
    EXPECT_EQ(p.fullPage.visible.right, w * z - 1);
    EXPECT_EQ(p.fullPage.visible.bottom, h * z - 1);
    // The image has to reach the last client column and row. A scroll range that left out the
    // space the bars take would hide the end of the image behind them.
    EXPECT_EQ(p.imageRect.right, client.right - 1);
    EXPECT_EQ(p.imageRect.bottom, client.bottom - 1);
    EXPECT_EQ(::GetScrollPos(p.m_hWnd, SB_HORZ), p.fullPage.visible.left);
    EXPECT_EQ(::GetScrollPos(p.m_hWnd, SB_VERT), p.fullPage.visible.top);
    ::RedrawWindow(p.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The last image pixel fills the client area's last z columns and rows.
    const int right = client.right - 1, bottom = client.bottom - 1;
    // At zoom 4 the last image column covers right - 3 to right, and right - 4 belongs to the
    // white column before it. The height bottom - 2 * z stays clear of the black last row.
    EXPECT_EQ(shown(right, bottom - 2 * z), kBlack);
    EXPECT_EQ(shown(right - z + 1, bottom - 2 * z), kBlack);
    EXPECT_EQ(shown(right - z, bottom - 2 * z), kWhite);
    // The same check turned round: the last image row fills the bottom z rows, read at an x clear
    // of the black column.
    EXPECT_EQ(shown(right - 2 * z, bottom), kBlack);
    EXPECT_EQ(shown(right - 2 * z, bottom - z + 1), kBlack);
    EXPECT_EQ(shown(right - 2 * z, bottom - z), kWhite);
    if (z == 4) {
      ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      pumpUntil([] { return false; }, 100);
      EXPECT_TRUE(saveWindowShot(p.m_hWnd, screenshotPath("scanui-preview-zoom4-corner.bmp")));
    }
  }
}

TEST_F(PreviewSessionTest, DraggingAFrameStoresItNormalisedAndAClickWithoutAJobChangesNothing) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  p.SetPaperPreset(0);  // a small frame at the top left
  const RECT r = p.imageRect;
  // The drag starts at three quarters and ends at the middle, up and to the left, so its corners
  // arrive in reverse order.
  const POINT from = {r.left + (r.right - r.left) * 3 / 4, r.top + (r.bottom - r.top) * 3 / 4};
  const POINT to = {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
  // What storing that rectangle gives.
  const RECT saved = p.frameClient, savedArea = p.frameArea;
  const RECT before = settingsFrame();
  // Stores the same rectangle with its corners already in order. That gives the expected values
  // without repeating the conversion from client pixels to area units here.
  p.frameClient = RECT{to.x, to.y, from.x, from.y};
  p.StoreFrame();
  const RECT expected = settingsFrame();
  // Puts the small frame back, so the drag starts from the same state as the direct store did.
  p.SetPaperPreset(0);
  ASSERT_TRUE(EqualRect(&before, &p.frameArea));
  (void)saved;
  (void)savedArea;
  drag(from, to);
  const RECT stored = settingsFrame();
  EXPECT_TRUE(EqualRect(&stored, &expected)) << stored.left << " " << stored.top << " " << stored.right << " "
                                             << stored.bottom;
  EXPECT_LT(stored.left, stored.right);
  EXPECT_LT(stored.top, stored.bottom);
  // No drag may be left open after the release, or later mouse moves would go on changing the
  // frame.
  EXPECT_EQ(p.dragging, 0u);

  // A click and release outside every frame stores nothing.
  const POINT empty = {r.left + 3, r.bottom - 3};
  const int jobs = theJobList->GetSize();
  // Start and end are the same point, so this is a click near the bottom left, away from the small
  // frame.
  drag(empty, empty);
  EXPECT_TRUE(EqualRect(&stored, &p.frameArea));
  const RECT after = settingsFrame();
  EXPECT_TRUE(EqualRect(&after, &stored));
  EXPECT_EQ(theJobList->GetSize(), jobs);

  // A frame of exactly 4x6 inch is that preset, 4x3 is custom.
  p.SetPaperPreset(2);
  p.DetectPaperPreset();
  EXPECT_EQ(theScannerDialog->paperSizeIndex, 2);
  p.SetPaperPreset(5);
  p.DetectPaperPreset();
  // Preset 5 does not come back as 5: detection looks at the size of the frame and reports 4 when
  // no preset fits.
  EXPECT_EQ(theScannerDialog->paperSizeIndex, 4);
}

TEST_F(PreviewSessionTest, ShiftAddsAJobAndAClickIntoAnotherJobsFrameSwitchesToIt) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  // A small frame at the top left leaves the lower right free for the second job.
  p.SetPaperPreset(0);
  CJobFile* first = theScannerDialog->currentJob;
  const int jobs = theJobList->GetSize();
  const RECT r = p.imageRect;
  const POINT from = {r.left + (r.right - r.left) * 3 / 4, r.top + (r.bottom - r.top) * 3 / 4};
  const POINT to = {r.right - 5, r.bottom - 5};
  drag(from, to, MK_SHIFT);
  ASSERT_EQ(theJobList->GetSize(), jobs + 1);
  CJobFile* second = theScannerDialog->currentJob;
  EXPECT_NE(second, first);
  // The drag starts at three quarters of the width, about 6375 on a bed of 8500, so the new job
  // has the dragged frame and not a copy of the first one.
  EXPECT_GT(second->GetSettings()->frameLeft, 3000);
  const RECT firstFrame = {first->GetSettings()->frameLeft, first->GetSettings()->frameTop,
                           first->GetSettings()->frameRight, first->GetSettings()->frameBottom};
  // settingsFrame reads the current job, which is the second one until the click below.
  const RECT secondFrame = settingsFrame();
  // Into the first job's frame (outside the current one): it becomes current.
  const RECT mapped = p.AreaToClient(firstFrame);
  const POINT inFirst = {(mapped.left + mapped.right) / 2, (mapped.top + mapped.bottom) / 2};
  drag(inFirst, inFirst);
  // The click selects the job, but it must not move or resize either frame, as the comparisons
  // below check.
  EXPECT_EQ(theScannerDialog->currentJob, first);
  const RECT firstAfter = settingsFrame();
  EXPECT_TRUE(EqualRect(&firstAfter, &firstFrame));
  const RECT secondAfter = {second->GetSettings()->frameLeft, second->GetSettings()->frameTop,
                            second->GetSettings()->frameRight, second->GetSettings()->frameBottom};
  EXPECT_TRUE(EqualRect(&secondAfter, &secondFrame));
}

TEST_F(PreviewSessionTest, ACornerDraggedPastItsAnchorBecomesTheOppositeCornerAndRightDragsScrollToTheEnd) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  p.SetPaperPreset(1);  // 3x5 inch
  pumpUntil([] { return false; }, 20);
  // The right and bottom of the frame are exclusive, so the corner to take hold of lies one pixel
  // inside them.
  const RECT f = p.frameClient;
  // The bottom-right corner dragged above and left of the top-left one.
  drag(POINT{f.right - 1, f.bottom - 1}, POINT{f.left - 10, f.top + 2 > p.imageRect.top + 1 ? f.top - 0 : f.top});
  // The drag ends level with the frame's top edge, so the height may be zero, while left and right
  // must come out in order.
  const RECT stored = settingsFrame();
  EXPECT_LT(stored.left, stored.right);
  EXPECT_LE(stored.top, stored.bottom);

  // At zoom 2 a drag beyond the right edge scrolls, up to the last column.
  const POINT corner = {p.imageRect.left, p.imageRect.top};
  ASSERT_EQ(p.SetZoom(corner, 2), 1);
  p.SetPaperPreset(0);
  HWND w = p.m_hWnd;
  const POINT start = {p.imageRect.left + 60, p.imageRect.top + 60};
  sendMouse(w, WM_MOUSEMOVE, start.x, start.y, 0);
  sendMouse(w, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
  // Every move past the edge with the button down can scroll a little further. 200 of them are
  // enough to reach the end, where scrolling must stop.
  for (int i = 0; i < 200; ++i) sendMouse(w, WM_MOUSEMOVE, p.imageRect.right + 40, start.y + 10, MK_LBUTTON);
  // The last zoomed column is inclusive: for 425 pixels it is 425 * 2 - 1 = 849.
  EXPECT_EQ(p.fullPage.visible.right, p.fullPage.width * 2 - 1);
  sendMouse(w, WM_LBUTTONUP, p.imageRect.right + 40, start.y + 10, 0);
  // The button is released 40 pixels beyond the image, and the stored frame still has to end
  // within the bed.
  EXPECT_LE(currentSettings->frameRight, capabilityRecord.maxWidth);
}

TEST_F(PreviewSessionTest, ZoomToolsStopAtTheirLimits) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const POINT at = {p.imageRect.left + 20, p.imageRect.top + 20};
  p.SetTool(PREVIEW_TOOL_ZOOM_OUT);
  // A click zooms by one step. At 100 % there is nothing below, so the zoom stays at 1.
  drag(at, at);
  EXPECT_EQ(p.zoom, 1);
  p.SetTool(PREVIEW_TOOL_ZOOM_IN);
  // Four clicks end at the limit of 8, and cursorInfo follows with 8 * 100 = 800.
  for (int i = 0; i < 4; ++i) drag(at, at);
  EXPECT_EQ(p.zoom, 8);
  EXPECT_EQ(cursorInfo.zoomPercent, 800);
  p.SetTool(PREVIEW_TOOL_FRAME);
  EXPECT_EQ(p.previousTool, PREVIEW_TOOL_FRAME);
  p.SetTool(PREVIEW_TOOL_BLACK_POINT);
  // A pick tool does not become the previous tool, so the frame tool is still remembered.
  EXPECT_EQ(p.previousTool, PREVIEW_TOOL_FRAME);
}

TEST_F(PreviewSessionTest, TheTimerSwapsTheCurrentFramesDashesOnly) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  p.SetPaperPreset(0);
  // The added job becomes the current one and gets the 3x5 frame below, while job 0 keeps its
  // small frame for the comparison.
  theScannerDialog->AddJob(currentSettings);
  ASSERT_EQ(theJobList->GetSize(), 2);
  p.SetPaperPreset(1);
  p.SetFrameAreaQuiet(currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                      currentSettings->frameBottom);
  // The current job's 3x5 frame shares its top-left corner with the other
  // job's 2x3 frame; compare along the other job's right edge instead.
  CJobFile* other = theJobList->GetJob(0);
  const ScanSettings* o = other->GetSettings();
  const RECT otherFrame = p.AreaToClient(RECT{o->frameLeft, o->frameTop, o->frameRight, o->frameBottom});
  ::RedrawWindow(p.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // One pixel inside the exclusive right side lies the edge line itself, read just below the top
  // corner.
  const COLORREF current0 = shown(p.frameClient.right - 1, p.frameClient.top + 1);
  const COLORREF other0 = shown(otherFrame.right - 1, otherFrame.top + 1);
  ::SendMessageA(p.m_hWnd, WM_TIMER, PREVIEW_TIMER, 0);
  const COLORREF current1 = shown(p.frameClient.right - 1, p.frameClient.top + 1);
  // The real timer may already have run, so either colour can come first. What counts is that
  // black and white change places.
  EXPECT_TRUE((current0 == kBlack && current1 == kWhite) || (current0 == kWhite && current1 == kBlack))
      << std::hex << current0 << " " << current1;
  // The other job's frame must look the same before and after the timer message.
  EXPECT_EQ(other0, kBlack);
  EXPECT_EQ(shown(otherFrame.right - 1, otherFrame.top + 1), kBlack);
}

TEST_F(PreviewSessionTest, PicksRefuseValuesPastTheOppositeLimit) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  // A reference, so the assignments below change the current job itself, which PickPoint then
  // reads.
  ScanSettings& s = *currentSettings;
  s.imageType = IMAGE_TYPE_GRAY;
  s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
  const POINT at = {p.imageRect.left + 5, p.imageRect.top + 5};  // white: 255
  s.highlight[0] = 255;
  s.shadow[0] = 0;
  boxes.clear();
  // Picking 255 as the shadow is refused, because it is not below the highlight of 255. The return
  // value is still 1: the pick was handled, and only a preview in another mode gives 0.
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_BLACK_POINT, at), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Shadow value should not exceed highlight value.");
  EXPECT_EQ(s.shadow[0], 0);
  s.shadow[0] = 255;
  // The same from the other side: a highlight of 255 is not above a shadow of 255.
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_WHITE_POINT, at), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Highlight value shouldn't be lower than shadow value.");
  s.shadow[0] = 10;
  s.highlight[0] = 200;
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_WHITE_POINT, at), 1);
  // With the shadow at 10 the picked 255 is allowed, so the highlight goes from 200 to 255 and no
  // further box appears.
  EXPECT_EQ(s.highlight[0], 255);
  EXPECT_EQ(boxes.size(), 2u);

  // A colour job on the gray preview: no pick.
  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_BLACK_POINT, at), 0);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text,
            "The Setting will not apply to the preview image.Please prescan with the same mode as scan.");

  // The loupe at the top-left corner: two rows and columns outside the image.
  s.imageType = IMAGE_TYPE_GRAY;
  s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
  cursorInfo.outside = 0;
  // The loupe is 5 x 5 with the cursor's pixel in the middle, at index 2 * 5 + 2 = 12. At image
  // pixel (0, 0) its first two rows and columns lie at -2 and -1 and are filled with 0.
  p.UpdateCursorInfo(0, 0);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(p.loupe[r * 5 + c], (r < 2 || c < 2) ? 0 : 255) << r << "," << c;
  EXPECT_EQ(cursorInfo.red, 255u);
  cursorInfo.outside = 1;
  p.UpdateCursorInfo(0, 0);
  // Outside the image the colour shown is the window background, whose red is the low byte of the
  // system colour.
  EXPECT_EQ(cursorInfo.red, ::GetSysColor(COLOR_WINDOW) & 0xFF);
  cursorInfo.outside = 0;
  ::WritePrivateProfileStringA("Preference", "Ruler", "1", theIniSettings.GetPath());
  p.UpdateCursorInfo(40, 30);
  const float cm = cursorInfo.x;
  ::WritePrivateProfileStringA("Preference", "Ruler", "2", theIniSettings.GetPath());
  p.UpdateCursorInfo(40, 30);
  // The unit is read again on each call: the same point in millimetres is ten times its value in
  // centimetres.
  EXPECT_NEAR(cursorInfo.x, cm * 10, 0.01);
}

TEST_F(PreviewSessionTest, ReadRegionCopiesOnlyRectanglesInsideTheImage) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const SIZE size = p.ImageSize();
  std::vector<BYTE> out(64, 0x11);
  // The last four columns of the last two rows just fit. On the gray page they fill 8 bytes, so
  // out[8] must keep its marker.
  EXPECT_TRUE(p.ReadRegion(size.cx - 4, size.cy - 2, 4, 2, out.data()));
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[8], 0x11);
  std::fill(out.begin(), out.end(), 0x11);
  const struct {
    // The first two rectangles go one column and one row too far, the next two start at -1, and
    // the last has no width.
    int x, y, w, h;
  } outside[] = {{size.cx - 3, 0, 4, 1}, {0, size.cy - 1, 1, 2}, {-1, 0, 2, 1}, {0, -1, 1, 1}, {0, 0, 0, 1}};
  for (const auto& r : outside) EXPECT_FALSE(p.ReadRegion(r.x, r.y, r.w, r.h, out.data())) << r.x << "," << r.y;
  // A refused call writes nothing at all, not even the part that lies inside the image.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0x11; }));
}

TEST_F(PreviewSessionTest, ColourPicksTakeAllThreeChannelsOrNone) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  ScanSettings& s = *currentSettings;
  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  ::DeleteFileA(source().c_str());
  p.InitPreviewImage();  // a white colour page
  ASSERT_EQ(p.fullPage.pixelType, PIXEL_TYPE_RGB);
  const POINT at = {p.imageRect.left + 5, p.imageRect.top + 5};
  // All five entries start from the same limits, so whatever a pick changes stands out.
  for (int c = 0; c < 5; ++c) {
    s.shadow[c] = 0;
    s.highlight[c] = 255;
  }
  s.highlight[2] = 254;
  boxes.clear();
  // Channel 0 (no Shadow/Highlight window): red and blue reach their
  // highlight, so nothing is set.
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_BLACK_POINT, at), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Shadow value should not exceed highlight value.");
  // One channel that is refused stops the pick for all of them: no entry may have moved.
  for (int c = 0; c < 5; ++c) EXPECT_EQ(s.shadow[c], 0) << c;
  // The shadows are still 0, so the picked white is allowed in every channel and entry 2 rises
  // from 254 to 255.
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_WHITE_POINT, at), 1);
  EXPECT_EQ(s.highlight[1], 255);
  EXPECT_EQ(s.highlight[2], 255);
  EXPECT_EQ(s.highlight[3], 255);
  EXPECT_EQ(s.highlight[0], 255);

  // A gray job on the colour preview: not this preview's mode.
  s.imageType = IMAGE_TYPE_GRAY;
  s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
  boxes.clear();
  EXPECT_EQ(p.PickPoint(PREVIEW_TOOL_BLACK_POINT, at), 0);
  ASSERT_EQ(boxes.size(), 1u);

  // Line art only beeps: nothing changes, no message.
  s.imageType = IMAGE_TYPE_LINE_ART;
  p.SetTool(PREVIEW_TOOL_BLACK_POINT);
  const ScanSettings before = s;
  boxes.clear();
  // Goes through the mouse handler with the tool set, unlike the direct PickPoint calls above.
  drag(at, at);
  EXPECT_TRUE(boxes.empty());
  // Compares the whole record, so a change to a field this test does not name would be found too.
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
}

TEST_F(PreviewSessionTest, TheUnitMenuWritesTheRulerOnlyWhenItChanges) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2031, 0);
  char text[16] = "";
  ::GetPrivateProfileStringA("Preference", "Ruler", "", text, sizeof text, theIniSettings.GetPath());
  // The first command changes the unit, so it is written to the settings file.
  EXPECT_STREQ(text, "1");
  ::WritePrivateProfileStringA("Preference", "Ruler", "7", theIniSettings.GetPath());
  ::SendMessageA(p.m_hWnd, WM_COMMAND, 2031, 0);
  ::GetPrivateProfileStringA("Preference", "Ruler", "", text, sizeof text, theIniSettings.GetPath());
  // The 7 was put into the file behind the window's back. Choosing the unit it already has must
  // not write, so the 7 stays.
  EXPECT_STREQ(text, "7");
}

TEST_F(PreviewSessionTest, Screenshots) {
  ASSERT_TRUE(loadTestSheet(8.5, 11.0, 255, 255, 255, std::vector<SheetPatch>(std::begin(kPatches),
                                                                             std::end(kPatches))))
      << KestLastError();
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  CPreviewWnd& p = preview();
  ASSERT_EQ(p.Prescan(), TRUE);
  p.SetPaperPreset(0);
  theScannerDialog->AddJob(currentSettings);
  ASSERT_EQ(theJobList->GetSize(), 2);
  p.SetPaperPreset(4);
  currentSettings->frameLeft = 4000;
  currentSettings->frameTop = 3000;
  currentSettings->frameRight = 8000;
  currentSettings->frameBottom = 8000;
  // The frame is set both in the job and in the window, so the picture shows what the job stores.
  p.SetFrameAreaQuiet(4000, 3000, 8000, 8000);
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(dialog, screenshotPath("scanui-preview-prescan.bmp")));

  ASSERT_EQ(p.SetZoom(POINT{p.imageRect.left + 80, p.imageRect.top + 100}, 2), 1);
  ::SendMessageA(p.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  pumpUntil([] { return false; }, 100);
  HWND w = p.m_hWnd;
  const POINT start = {p.imageRect.left + 20, p.imageRect.top + 30};
  // The button goes down here and is released only after the second picture, so that one shows the
  // frame while it is being dragged.
  sendMouse(w, WM_MOUSEMOVE, start.x, start.y, 0);
  sendMouse(w, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
  sendMouse(w, WM_MOUSEMOVE, start.x + 60, start.y + 80, MK_LBUTTON);
  sendMouse(w, WM_MOUSEMOVE, start.x + 100, start.y + 140, MK_LBUTTON);
  // Window surfaces reach the screen on the next pass of the loop.
  pumpUntil([] { return false; }, 100);
  EXPECT_TRUE(saveWindowShot(dialog, screenshotPath("scanui-preview-drag.bmp")));
  sendMouse(w, WM_LBUTTONUP, start.x + 100, start.y + 140, 0);
}

}  // namespace
