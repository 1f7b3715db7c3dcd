/*
 * Drives the engine's transfer entry point, TW_ImageXferMsg, in native, memory and file mode and
 * compares what arrives with a test sheet of known grey level. The tests put down a sheet, open
 * the session, describe a job, call enable() and only then transfer, since the transfer works on
 * the page that enable() prepared. Job values go in through currentSettings before enable();
 * scanRecord and transferState are read after it to learn what was really scanned. Areas are given
 * in thousandths of an inch, so 1000 to 1400 at 300 dpi is 120 pixels.
 */
#include <objbase.h>

#include <algorithm>
#include <cstdlib>

#include "DecodeImage.h"
#include "HandleList.h"
#include "ImageTransfers.h"
#include "ScanTestSupport.h"
#include "ToneTables.h"
#include "TransferState.h"

namespace {

class Transfer : public ScanSessionFixture {
 protected:
  void SetUp() override {
    ScanSessionFixture::SetUp();
    // COM starts after the base fixture is up and stops before it goes down, so the two set-ups
    // nest and each CoInitialize has its CoUninitialize in the same test.
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CoUninitialize();
    ScanSessionFixture::TearDown();
  }

  // Makes one native transfer, fills h and returns a copy of the pixel rows, so the global block
  // can be freed here. Without a handle the result is empty and h keeps whatever it held. A page
  // must already be enabled.
  std::vector<uint8_t> nativeRows(BITMAPINFOHEADER& h) {
    HGLOBAL dib = nullptr;
    DsEntryArgs args = {};
    args.data = &dib;
    EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
    if (!dib) return {};
    const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(dib));
    std::memcpy(&h, bits, sizeof h);
    // Palette entries take four bytes: 256 colours put the rows at 40 + 1024 = 1064. This relies
    // on biClrUsed and biSizeImage being filled in; a zero in either, which Windows allows for
    // some bitmaps, would give a wrong start or no rows.
    const size_t palette = h.biClrUsed * 4;
    std::vector<uint8_t> rows(bits + sizeof h + palette, bits + sizeof h + palette + h.biSizeImage);
    GlobalUnlock(dib);
    GlobalFree(dib);
    return rows;
  }

};

// Measures the level of an untouched scan, then repeats the scan with one tone setting moved at a
// time and expects the table's entry for that level. The expected table comes from BuildToneTable
// itself, so this proves that the transfer applies the table, not that the table's arithmetic is
// right.
TEST_F(Transfer, ToneSettingsOfTheJobChangeThePixelsAsTheTablesSay) {
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(300, 1000, 1000, 1400, 1100);
  ASSERT_EQ(enable(), 1u);
  BITMAPINFOHEADER plain;
  // The sheet is one even grey, so a single pixel stands for the page. The level is measured
  // rather than taken as 200.
  const uint8_t level = nativeRows(plain)[0];
  struct Case {
    int16_t brightness, contrast, shadow, highlight;
  } cases[] = {{30, 0, 0, 255}, {0, 50, 0, 255}, {0, 0, 40, 220}};
  for (const Case& c : cases) {
    greyJob(300, 1000, 1000, 1400, 1100);
    currentSettings->brightness[0] = c.brightness;
    currentSettings->contrast[0] = c.contrast;
    currentSettings->shadow[0] = c.shadow;
    currentSettings->highlight[0] = c.highlight;
    BYTE table[256];
    BuildToneTable(currentSettings, table, theJobList->GetCurveTables(), ToneStepsAll, 1, 0, 256);
    // If the table mapped this level to itself, the comparisons below would pass even with the
    // setting ignored.
    ASSERT_NE(table[level], level);
    if (!KestSheetCount()) loadSheet(4, 4, 200, 200, 200);
    ASSERT_EQ(enable(), 1u);
    BITMAPINFOHEADER h;
    std::vector<uint8_t> rows = nativeRows(h);
    // At 8 bits a row of 120 pixels is already a multiple of four bytes, so there is no padding
    // and the byte at biSizeImage - 1 is a real pixel.
    ASSERT_EQ(h.biWidth, 120);
    EXPECT_EQ(rows[0], table[level]) << c.brightness << " " << c.contrast << " " << c.shadow;
    EXPECT_EQ(rows[h.biSizeImage - 1], table[level]);
  }
}

// A job of 12 bits holds its curves as 4096-entry tables but is delivered
// with 8 bits per sample: its pixels follow its curve as closely as those
// of the same curve on an 8-bit job.
TEST_F(Transfer, TwelveBitJobsFollowTheirCurveLikeEightBitJobs) {
  // Sixteen bands from black to white.
  std::vector<SheetPatch> bands;
  // Levels run from 0 to 15 * 17 = 255. Band 3 has level 51, exactly where the curve below has its
  // middle handle.
  for (int k = 0; k < 16; ++k) {
    const uint8_t level = uint8_t(k * 17);
    bands.push_back({k * 0.25, 0, (k + 1) * 0.25, 2, level, level, level});
  }
  open();
  // The master curve through (51, 204) on the 8-bit scale, the same point
  // (819, 3276) on the 4096 one; none is the identity line.
  auto scan = [&](int bits, int16_t mode, bool identity) {
    if (!KestSheetCount()) {
      EXPECT_TRUE(loadTestSheet(4, 2, 255, 255, 255, bands)) << KestLastError();
    }
    // 4000 thousandths at 100 dpi give 400 pixels, 25 for each band, by 10 lines.
    greyJob(100, 0, 500, 4000, 600, uint16_t(bits));
    currentSettings->curveMode = mode;
    const bool wide = bits > 8;
    const int top = wide ? 4095 : 255;
    CHandleList* master = GetCurveList(*currentSettings, CHANNEL_MASTER);
    master->DeleteAll();
    master->AddHandle(0, 0);
    // Both handles sit at the same fractions of their scale: 51 / 255 = 819 / 4095 = 0.2, and 204
    // / 255 = 3276 / 4095 = 0.8. Handles go in from left to right, between the two end points.
    if (!identity) master->AddHandle(wide ? 819 : 51, wide ? 3276 : 204);
    master->AddHandle(top, top);
    // The table is built from the finished handle list and before enable(), with 256 or 4096
    // entries to match the job's depth.
    if (mode == CURVE_MODE_SPLINE) {
      CJobList::BuildSplineTable(theJobList->GetCurveTables(), CHANNEL_MASTER, master, top + 1);
    } else {
      CJobList::BuildSegmentTable(theJobList->GetCurveTables(), CHANNEL_MASTER, master, top + 1);
    }
    EXPECT_EQ(enable(), 1u);
    BITMAPINFOHEADER h;
    std::vector<uint8_t> rows = nativeRows(h);
    // Both depths must arrive as 8 bits, or the byte-by-byte comparison below would pair unrelated
    // pixels.
    EXPECT_EQ(h.biBitCount, 8);
    return rows;
  };
  const std::vector<uint8_t> plain = scan(8, CURVE_MODE_SEGMENTS, true);
  for (int16_t mode : {int16_t(CURVE_MODE_SEGMENTS), int16_t(CURVE_MODE_SPLINE)}) {
    SCOPED_TRACE(mode);
    const std::vector<uint8_t> eight = scan(8, mode, false);
    const std::vector<uint8_t> twelve = scan(12, mode, false);
    ASSERT_EQ(eight.size(), plain.size());
    ASSERT_EQ(twelve.size(), plain.size());
    // changed is the largest distance from the identity scan and shows that the curve acted at
    // all; with straight segments, level 51 should move to 204, by 153. Without it, two scans that
    // both ignored the curve would agree perfectly and pass. worst allows one level between the
    // depths.
    int changed = 0, worst = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      changed = std::max(changed, std::abs(eight[i] - plain[i]));
      worst = std::max(worst, std::abs(eight[i] - twelve[i]));
    }
    EXPECT_GT(changed, 40);
    EXPECT_LE(worst, 1);
  }
}

TEST_F(Transfer, MemoryStripsCarryOffsetsAndTheLastIsDone) {
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(300, 1000, 1000, 1400, 1100);  // 120 x 30 lines
  ASSERT_EQ(enable(), 1u);
  // Room for ten rows and 50 bytes more, less than another row: strips must hold whole rows, so 30
  // lines come as three strips of ten.
  std::vector<uint8_t> buffer(120 * 10 + 50);
  TW_IMAGEMEMXFER strip = {};
  DsEntryArgs args = {};
  args.data = &strip;
  std::vector<uint32_t> offsets, rows;
  TW_UINT16 rc;
  // The memory fields are set again for every call, so the loop does not depend on what the last
  // call left there. The last strip itself reports TWRC_XFERDONE; the limit of ten strips ends the
  // loop if that never comes.
  do {
    strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    strip.Memory.Length = uint32_t(buffer.size());
    strip.Memory.TheMem = buffer.data();
    rc = TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args);
    offsets.push_back(strip.YOffset);
    rows.push_back(strip.Rows);
    EXPECT_EQ(strip.BytesPerRow, 120u);
    EXPECT_EQ(strip.Columns, 120u);
    EXPECT_EQ(strip.BytesWritten, strip.Rows * 120);
  } while (rc == TWRC_SUCCESS && offsets.size() < 10);
  EXPECT_EQ(rc, TWRC_XFERDONE);
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 10, 20}));
  EXPECT_EQ(rows, (std::vector<uint32_t>{10, 10, 10}));
  // A finished page is not delivered again: another call fails until enable() has run once more.
  EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args), TWRC_FAILURE);

  // A buffer smaller than one row fails rather than returning empty strips.
  loadSheet(4, 4, 200, 200, 200);
  ASSERT_EQ(enable(), 1u);
  // One row needs 120 bytes, so 99 cannot hold even the first.
  strip.Memory.Length = 99;
  EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args), TWRC_FAILURE);
  EXPECT_EQ(strip.Rows, 0u);
}

TEST_F(Transfer, AboveTheOpticalResolutionThePageIsEnlarged) {
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(600, 1000, 1000, 2000, 1200);
  ASSERT_EQ(enable(), 1u);
  // The job asks for 600 dpi but the scan runs at 300: 300 scanned pixels become 600, and the
  // lines double likewise.
  EXPECT_EQ(scanRecord.resolution, 300);
  EXPECT_EQ(scanRecord.pixelsPerLine, 300);
  BITMAPINFOHEADER h;
  std::vector<uint8_t> rows = nativeRows(h);
  EXPECT_EQ(h.biWidth, 600);
  EXPECT_EQ(h.biHeight, 2 * scanRecord.lineCount);
  // The sheet's level throughout, give or take the sensor's ripple.
  size_t off = 0, first = rows.size();
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::abs(rows[i] - 200) > 2 && off++ == 0) first = i;
  EXPECT_EQ(off, 0u) << first << " " << int(rows[first < rows.size() ? first : 0]);
}

TEST_F(Transfer, FilesReadBackWithSizeResolutionAndPixels) {
  struct Case {
    uint16_t format;
    int bits;
    const char* name;
  } cases[] = {{TWFF_BMP, 8, "g.bmp"}, {TWFF_TIFF, 8, "g.tif"}, {TWFF_BMP, 24, "c.bmp"},
               {TWFF_TIFF, 24, "c.tif"}, {TWFF_BMP, 1, "b.bmp"}, {TWFF_TIFF, 1, "b.tif"}};
  open();
  for (const Case& c : cases) {
    loadSheet(4, 4, 40, 40, 40);
    if (c.bits == 24)
      colourJob(300, 1000, 1000, 1400, 1200);
    else
      greyJob(300, 1000, 1000, 1400, 1200, c.bits == 1 ? 1 : 8, c.bits == 1 ? IMAGE_TYPE_LINE_ART : IMAGE_TYPE_GRAY);
    // The sheet's level of 40 lies below this threshold, so the bilevel files must come out black.
    currentSettings->threshold = 128;
    ASSERT_EQ(enable(), 1u) << c.name;
    const std::string path = work.file(c.name);
    setTransferFile(path, c.format);
    ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_FILE, nullptr), TWRC_XFERDONE) << c.name;
    DecodedImage image;
    ASSERT_EQ(decode(path, image), "") << c.name;
    EXPECT_EQ(image.width, 120u) << c.name;
    EXPECT_EQ(image.height, transferState.imageLines) << c.name;
    // BMP stores whole pixels per metre, so 300 dpi becomes 11811 and reads back slightly under
    // 300.
    EXPECT_NEAR(image.xDpi, 300, 1) << c.name;
    // A dark page stays dark, in every depth.
    EXPECT_LT(image.rgb[0], 128) << c.name;
    EXPECT_LT(image.rgb[image.rgb.size() - 1], 128) << c.name;
    if (c.bits == 1) {
      EXPECT_EQ(image.rgb[0], 0) << c.name;
    }
  }
}

TEST_F(Transfer, TheUsersInvertTakesEffectOnBilevelFiles) {
  open();
  for (uint16_t format : {TWFF_BMP, TWFF_TIFF}) {
    for (uint16_t invert : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "format " << format << " invert " << invert);
      loadSheet(4, 4, 40, 40, 40);
      greyJob(300, 1000, 1000, 1400, 1200, 1, IMAGE_TYPE_LINE_ART);
      currentSettings->threshold = 128;
      // Level 40 is under the threshold and gives black; inverting must turn it white, in both
      // containers.
      currentSettings->invert = invert;
      ASSERT_EQ(enable(), 1u);
      const std::string path = work.file(format == TWFF_BMP ? "i.bmp" : "i.tif");
      setTransferFile(path, format);
      ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_FILE, nullptr), TWRC_XFERDONE);
      DecodedImage image;
      ASSERT_EQ(decode(path, image), "");
      EXPECT_EQ(image.rgb[0], invert ? 255 : 0);
    }
  }
}

TEST_F(Transfer, EscapeBeforeAFileTransferCancelsAndLeavesNoFile) {
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(100, 1000, 1000, 2000, 2000);
  ASSERT_EQ(enable(), 1u);
  const std::string path = work.file("esc.bmp");
  setTransferFile(path, TWFF_BMP);
  // The window is never shown. It belongs to this thread, so the posted key waits in the queue of
  // the thread that runs the transfer.
  HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_FILE, nullptr), TWRC_CANCEL);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  MSG msg;
  // Empties the queue so that a leftover Escape cannot cancel a transfer in a later test.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  DestroyWindow(window);
}

TEST_F(Transfer, AWideColourPageIsRefusedAsMemoryShortageNotWrapped) {
  loadSheet(8.5, 2, 90, 90, 90);
  open();
  colourJob(4800, 0, 0, 8500, 11000);
  ASSERT_EQ(enable(), 1u);
  // 8.5 inches at 4800 dpi is about 40800 pixels, or 122400 colour samples a line; cut to 16 bits
  // that would be 56864, a plausible but wrong size.
  EXPECT_EQ(transferState.imageWidth, scanRecord.pixelsPerLine * 16u);
  EXPECT_GT(transferState.lineSamples, 65535u);
  HGLOBAL dib = nullptr;
  DsEntryArgs args = {};
  args.data = &dib;
  EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_FAILURE);
  EXPECT_EQ(dib, nullptr);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Not enough memory.");
}

}  // namespace

namespace {

using OddDepths = Transfer;

// Job records come from disk: a depth the road does not deliver as such is
// scanned in its nearest form, the image information says which, every
// transfer delivers exactly that, and nothing is written past an allocation.
TEST_F(OddDepths, ImageInformationDescribesWhatEveryTransferDelivers) {
  struct Case {
    uint16_t imageType, pixelType, bits;
    int bitsPerPixel;  // what arrives
  } cases[] = {{IMAGE_TYPE_GRAY, PIXEL_TYPE_ONE_CHANNEL, 0, 8},  {IMAGE_TYPE_GRAY, PIXEL_TYPE_ONE_CHANNEL, 3, 8},
               {IMAGE_TYPE_GRAY, PIXEL_TYPE_ONE_CHANNEL, 4, 8},  {IMAGE_TYPE_GRAY, PIXEL_TYPE_ONE_CHANNEL, 6, 8},
               {IMAGE_TYPE_GRAY, PIXEL_TYPE_ONE_CHANNEL, 9, 8},  {IMAGE_TYPE_COLOUR, PIXEL_TYPE_RGB, 12, 24},
               {IMAGE_TYPE_COLOUR, PIXEL_TYPE_RGB, 16, 24},     {IMAGE_TYPE_COLOUR, PIXEL_TYPE_RGB, 4, 24},
               {IMAGE_TYPE_COLOUR, PIXEL_TYPE_RGB, 1, 1}};
  open();
  for (const Case& c : cases) {
    for (int mode : {ENGINE_XFER_NATIVE, ENGINE_XFER_MEMORY, ENGINE_XFER_FILE}) {
      SCOPED_TRACE(testing::Message() << "pixel type " << c.pixelType << ", " << c.bits << " bits, mode " << mode);
      loadSheet(4, 4, 60, 60, 60);
      greyJob(300, 1000, 1000, 1400, 1100, c.bits, c.imageType);  // 120 x 30
      currentSettings->pixelType = c.pixelType;
      ASSERT_EQ(enable(), 1u);
      TW_IMAGEINFO info = {};
      TW_ImageInfoMsg(&info);
      ASSERT_EQ(info.BitsPerPixel, c.bitsPerPixel);
      EXPECT_EQ(info.SamplesPerPixel, c.bitsPerPixel == 24 ? 3 : 1);
      EXPECT_EQ(info.PixelType, c.bitsPerPixel == 24 ? TWPT_RGB : c.bitsPerPixel == 8 ? TWPT_GRAY : TWPT_BW);
      ASSERT_EQ(info.ImageWidth, 120);
      // Rounds up to whole bytes without padding: 120 pixels take 15, 120 or 360 bytes at 1, 8 or
      // 24 bits.
      const uint32_t rowBytes = (uint32_t(info.ImageWidth) * info.BitsPerPixel + 7) / 8;
      if (mode == ENGINE_XFER_NATIVE) {
        HGLOBAL dib = nullptr;
        DsEntryArgs args = {};
        args.data = &dib;
        ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
        BITMAPINFOHEADER h;
        std::memcpy(&h, GlobalLock(dib), sizeof h);
        EXPECT_EQ(h.biBitCount, info.BitsPerPixel);
        EXPECT_EQ(h.biHeight, info.ImageLength);
        // GlobalSize may report more than was asked for, so only a lower bound can be tested.
        EXPECT_GE(GlobalSize(dib), sizeof h + h.biClrUsed * 4 + h.biSizeImage);
        GlobalUnlock(dib);
        GlobalFree(dib);
      } else if (mode == ENGINE_XFER_MEMORY) {
        // Guard bytes after the strip buffer show any write past its end.
        std::vector<uint8_t> buffer(rowBytes * 7 + 64, 0xA5);
        // Seven rows do not divide 30 lines: four full strips are followed by one of two rows,
        // which covers a partly filled buffer. The 64 guard bytes are left out of the stated
        // length.
        const uint32_t length = rowBytes * 7;
        TW_IMAGEMEMXFER strip = {};
        DsEntryArgs args = {};
        args.data = &strip;
        uint32_t rows = 0;
        TW_UINT16 rc;
        do {
          strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
          strip.Memory.Length = length;
          strip.Memory.TheMem = buffer.data();
          rc = TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args);
          EXPECT_EQ(strip.BytesPerRow, rowBytes);
          EXPECT_EQ(strip.Columns, uint32_t(info.ImageWidth));
          rows += strip.Rows;
        } while (rc == TWRC_SUCCESS);
        EXPECT_EQ(rc, TWRC_XFERDONE);
        EXPECT_EQ(rows, uint32_t(info.ImageLength));
        for (size_t i = length; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
      } else {
        const std::string path = work.file("odd.bmp");
        setTransferFile(path, TWFF_BMP);
        ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_FILE, nullptr), TWRC_XFERDONE);
        DecodedImage image;
        ASSERT_EQ(decode(path, image), "");
        EXPECT_EQ(image.width, uint32_t(info.ImageWidth));
        EXPECT_EQ(image.height, uint32_t(info.ImageLength));
      }
      // With a null block the whole process heap is checked, after every case and mode, so damage
      // is pinned to the transfer that did it.
      ASSERT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
    }
  }
}

}  // namespace
