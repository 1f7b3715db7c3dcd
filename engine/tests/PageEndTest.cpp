// How a page ends: the whole sheet above the optical resolution, a page
// whose lines end early, and a scanner that goes away during a page, in
// each of the three transfers.
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ImageTransfers.h"
#include "ScanTestSupport.h"
#include "TransferState.h"

namespace {

enum Kind { NATIVE, MEMORY, FILE_XFER };
const char* kindName(Kind k) { return k == NATIVE ? "native" : k == MEMORY ? "memory" : "file"; }

// What a transfer gave: its result (the last strip's for memory), the
// page's size and rows top-down (memory only), whether a page came out.
struct Outcome {
  TW_UINT16 result = TWRC_FAILURE;
  uint32_t width = 0, lines = 0, bytesPerRow = 0;
  std::vector<uint8_t> rows;
  bool pageOut = false;
};

class PageEnd : public ScanSessionFixture {
 protected:
  void SetUp() override {
    ScanSessionFixture::SetUp();
    CoInitialize(nullptr);
    file = work.file("page.bmp");
  }
  void TearDown() override {
    CoUninitialize();
    ScanSessionFixture::TearDown();
  }

  // Runs one transfer to its end.
  Outcome transfer(Kind kind) {
    Outcome o;
    if (kind == NATIVE) {
      HGLOBAL dib = nullptr;
      DsEntryArgs args = {};
      args.data = &dib;
      o.result = TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args);
      o.pageOut = dib != nullptr;
      if (dib) GlobalFree(dib);
    } else if (kind == MEMORY) {
      std::vector<uint8_t> buffer(1 << 20);
      for (;;) {
        TW_IMAGEMEMXFER strip = {};
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = TW_UINT32(buffer.size());
        strip.Memory.TheMem = buffer.data();
        DsEntryArgs args = {};
        args.data = &strip;
        o.result = TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args);
        if (strip.Rows) {
          o.width = strip.Columns;
          o.bytesPerRow = strip.BytesPerRow;
          o.rows.insert(o.rows.end(), buffer.begin(), buffer.begin() + strip.BytesWritten);
          o.lines += strip.Rows;
        }
        if (o.result != TWRC_SUCCESS) break;
      }
      o.pageOut = o.result == TWRC_XFERDONE;
    } else {
      DeleteFileA(file.c_str());
      setTransferFile(file, TWFF_BMP);
      DsEntryArgs args = {};
      o.result = TW_ImageXferMsg(ENGINE_XFER_FILE, &args);
      o.pageOut = GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    return o;
  }

  // The same, on a thread of its own: a call that does not come back within
  // the bound is a hang, and nothing after it could run.
  Outcome boundedTransfer(Kind kind) {
    struct Call {
      PageEnd* self;
      Kind kind;
      Outcome outcome;
    } call{this, kind, {}};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          Call* c = static_cast<Call*>(p);
          c->outcome = c->self->transfer(c->kind);
          return 0;
        },
        &call, 0, nullptr);
    if (WaitForSingleObject(thread, 60000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "The %s transfer did not return within 60 s.\n", kindName(kind));
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    CloseHandle(thread);
    return call.outcome;
  }

  void sheet() {
    if (!KestSheetCount()) loadSheet(8.5, 11, 255, 255, 255);
  }

  std::string file;
};

// A white sheet with a black band across its last quarter inch: the
// page's bottom rows are black only when every line arrived.
void loadBandedSheet() {
  std::vector<SheetPatch> band = {{0, 10.75, 8.5, 11, 0, 0, 0}};
  ASSERT_TRUE(loadTestSheet(8.5, 11, 255, 255, 255, band)) << KestLastError();
}

// Above the optical resolution the whole letter sheet scans, end to end:
// the page has its full size and ends with the sheet's end. The converter's
// own test runs every resolution in a few milliseconds; whole pages here
// take seconds each, so this keeps each mode's ends of the range and the
// resolutions whose last block the enlarger once lost.
TEST_F(PageEnd, ResolutionsAboveTheOpticalOneScanTheWholeSheet) {
  open();
  struct Mode {
    const char* name;
    bool colour;
    uint16_t bits, imageType;
  };
  const Mode grey{"grey", false, 8, IMAGE_TYPE_GRAY}, colour{"colour", true, 8, IMAGE_TYPE_COLOUR},
      lineArt{"line art", false, 1, IMAGE_TYPE_LINE_ART};
  const struct {
    Mode m;
    uint16_t dpi;
  } cases[] = {{grey, 310},    {grey, 580},   {grey, 600},   {colour, 310},  {colour, 490},
               {colour, 560},  {colour, 600}, {lineArt, 310}, {lineArt, 600}};
  for (const auto& c : cases) {
    const Mode& m = c.m;
    const uint16_t dpi = c.dpi;
    SCOPED_TRACE(std::string(m.name) + " " + std::to_string(dpi));
    loadBandedSheet();
    if (m.colour)
      colourJob(dpi, 0, 0, 8500, 11000);
    else
      greyJob(dpi, 0, 0, 8500, 11000, m.bits, m.imageType);
    ASSERT_EQ(enable(), 1u);
    // The native transfer reads in the same chunks as the file transfer.
    HGLOBAL dib = nullptr;
    DsEntryArgs args = {};
    args.data = &dib;
    ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
    const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(dib));
    BITMAPINFOHEADER h;
    std::memcpy(&h, bits, sizeof h);
    // 8.48 in (the width cut to 40 thousandths) by 11 in at 300 dpi, enlarged.
    EXPECT_EQ(h.biWidth, LONG(m.bits == 1 ? (2544 * dpi / 300 + 7) / 8 * 8 : 2544 * dpi / 300));
    EXPECT_EQ(h.biHeight, LONG(3300 * dpi / 300));
    // The page's last rows (the first ones of a bottom-up bitmap) lie on
    // the black band; line art's black is palette entry 1.
    const uint32_t rowBytes = (h.biWidth * h.biBitCount + 31) / 32 * 4;
    const uint8_t* rows = bits + sizeof h + h.biClrUsed * 4;
    const uint8_t black = m.bits == 1 ? 0xFF : 0x00;
    for (uint32_t row = 0; row < 3; ++row)
      EXPECT_EQ(rows[row * rowBytes + rowBytes / 2], black) << "row " << row << " from the bottom";
    GlobalUnlock(dib);
    GlobalFree(dib);
    boxes.clear();
    KestEmptyFeeder();
  }
}

// A driver whose lines end before the page's: the page fails, the user is
// told, no page is delivered and the file is not left behind.
TEST_F(PageEnd, LinesEndingBeforeThePageFailAndAreToldInEveryTransfer) {
  open();
  for (Kind kind : {NATIVE, MEMORY, FILE_XFER}) {
    SCOPED_TRACE(kindName(kind));
    sheet();
    greyJob(100, 1000, 1000, 3000, 2000);
    ASSERT_EQ(enable(), 1u);
    // The engine counts more lines than the driver will hand over.
    scanRecord.lineCount += 2;
    transferState.imageLines += 2;
    boxes.clear();
    const Outcome o = transfer(kind);
    EXPECT_EQ(o.result, TWRC_FAILURE);
    EXPECT_FALSE(o.pageOut);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("No response from scanner."), std::string::npos) << boxes[0].text;
  }
}

// The scanner goes away at a moment of the page: the call comes back, no
// page is delivered as done, the user is told, and once the scanner is back
// the next page scans. Moments: the page's first line (its calibration), an
// early, a middle and the last block.
TEST_F(PageEnd, AScannerLostDuringAPageEndsItInEveryTransferAtEveryMoment) {
  open();
  for (Kind kind : {NATIVE, MEMORY, FILE_XFER}) {
    // The lines the sensor gives for the whole page.
    sheet();
    colourJob(400, 0, 0, 8500, 3000);
    ASSERT_EQ(enable(), 1u);
    KestDetachAfterLines(0);
    ASSERT_EQ(transfer(kind).result, TWRC_XFERDONE) << kindName(kind);
    const DWORD total = KestDetachAfterLines(0);
    ASSERT_GT(total, 100u);
    const DWORD moments[] = {1, total / 5, total / 2, total - 5};
    for (DWORD moment : moments) {
      SCOPED_TRACE(std::string(kindName(kind)) + " at line " + std::to_string(moment) + " of " +
                   std::to_string(total));
      KestSetAttached(TRUE);
      sheet();
      colourJob(400, 0, 0, 8500, 3000);
      ASSERT_EQ(enable(), 1u);
      boxes.clear();
      KestDetachAfterLines(moment);
      const Outcome o = boundedTransfer(kind);
      EXPECT_FALSE(KestIsAttached());
      EXPECT_NE(o.result, TWRC_XFERDONE);
      EXPECT_NE(o.result, TWRC_SUCCESS);
      EXPECT_FALSE(o.pageOut);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find("No response from scanner."), std::string::npos) << boxes[0].text;
      // Back again: the next page is whole.
      KestDetachAfterLines(0);
      KestSetAttached(TRUE);
      KestEmptyFeeder();
      sheet();
      colourJob(400, 0, 0, 8500, 3000);
      ASSERT_EQ(enable(), 1u);
      EXPECT_EQ(transfer(kind).result, TWRC_XFERDONE);
    }
  }
}

}  // namespace
