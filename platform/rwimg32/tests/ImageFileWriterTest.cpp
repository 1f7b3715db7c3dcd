// The deployed RWIMG32.dll, reached by ordinal as the engine reaches it; the
// files it writes are read back with the imaging component.
#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DecodeImage.h"
#include "ImageFileWriter.h"
#include "TempFolder.h"

using Microsoft::WRL::ComPtr;

namespace {

// GetProcAddress hands out a generic entry; void (*)() converts to any other.
template <typename Proc>
Proc entryAs(FARPROC entry) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(entry));
}

// Loads the library for the life of the object and resolves its four entries. The function
// pointers stay null when loading fails, so loaded() has to be checked before any of them is
// called.
class Rwimg32 {
 public:
  Rwimg32() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    path_ = std::string(windows) + "\\twain_32\\kest\\RWIMG32.dll";
    module_ = LoadLibraryA(path_.c_str());
    if (!module_) return;
    open = entryAs<ImageFileOpenProc>(ordinal(IMAGE_FILE_ORDINAL_OPEN));
    write = entryAs<ImageFileWriteProc>(ordinal(IMAGE_FILE_ORDINAL_WRITE));
    close = entryAs<ImageFileCloseProc>(ordinal(IMAGE_FILE_ORDINAL_CLOSE));
    greyPalette = entryAs<ImageFileGreyPaletteProc>(ordinal(IMAGE_FILE_ORDINAL_GREY_PALETTE));
  }
  ~Rwimg32() {
    if (module_) FreeLibrary(module_);
  }
  // One missing ordinal is enough to count as not loaded.
  bool loaded() const { return module_ && open && write && close && greyPalette; }
  HMODULE module() const { return module_; }
  const std::string& path() const { return path_; }

  ImageFileOpenProc open = nullptr;
  ImageFileWriteProc write = nullptr;
  ImageFileCloseProc close = nullptr;
  ImageFileGreyPaletteProc greyPalette = nullptr;

 private:
  // MAKEINTRESOURCEA puts the number where a name pointer would go, which makes GetProcAddress
  // look up by ordinal.
  FARPROC ordinal(WORD n) const { return GetProcAddress(module_, MAKEINTRESOURCEA(n)); }
  std::string path_;
  HMODULE module_ = nullptr;
};

// The header as the engine fills it.
ImageFileHeader headerFor(uint16_t width, uint16_t lines, int bitsPerPixel, uint16_t xDpi,
                          uint16_t yDpi) {
  // 24 bits become three channels of 8; 8 and 1 stay a single channel of that depth.
  const uint8_t channels = bitsPerPixel == 24 ? 3 : 1;
  return {width, lines, uint8_t(bitsPerPixel / channels), channels, 1, 1, 1,
          uint8_t(channels == 3 ? 2 : 1), 1, xDpi, yDpi};
}

// One row of the round-trip test: what to ask for and what the decoder should then report.
struct Format {
  uint16_t code;
  int bitsPerPixel;
  GUID container;
  WICPixelFormatGUID pixelFormat;  // as stored: the file keeps the depth asked for
  const char* name;
};

// Grey is expected as a true grey format in TIFF but as palette indexes in BMP; the palettes
// themselves have a test of their own below.
const Format kFormats[] = {
    {IMAGE_FILE_TIFF_COLOUR, 24, GUID_ContainerFormatTiff, GUID_WICPixelFormat24bppBGR, "Tiff24"},
    {IMAGE_FILE_TIFF_GREY, 8, GUID_ContainerFormatTiff, GUID_WICPixelFormat8bppGray, "Tiff8"},
    {IMAGE_FILE_TIFF_BILEVEL, 1, GUID_ContainerFormatTiff, GUID_WICPixelFormatBlackWhite,
     "Tiff1"},
    {IMAGE_FILE_BMP_COLOUR, 24, GUID_ContainerFormatBmp, GUID_WICPixelFormat24bppBGR, "Bmp24"},
    {IMAGE_FILE_BMP_GREY, 8, GUID_ContainerFormatBmp, GUID_WICPixelFormat8bppIndexed, "Bmp8"},
    {IMAGE_FILE_BMP_BILEVEL, 1, GUID_ContainerFormatBmp, GUID_WICPixelFormat1bppIndexed, "Bmp1"},
};

// Found by googletest through the argument's namespace; failure messages then show the name
// instead of the raw bytes of the struct.
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

// A test page: every pixel different along both axes and in each channel.
struct TestPage {
  int bitsPerPixel;
  uint16_t width, lines;

  // For a width of 37 this gives 5 bytes at 1 bit, 37 at 8 bits and 111 at 24 bits.
  uint32_t rowBytes() const {
    return bitsPerPixel == 1 ? (width + 7) / 8 : uint32_t(width) * bitsPerPixel / 8;
  }
  // The engine's line length: bytes, but pixels for 1 bit per pixel.
  uint32_t lineSamples() const { return bitsPerPixel == 1 ? width : rowBytes(); }
  // Repeats every five pixels, which does not line up with the eight pixels of a byte, so reversed
  // bits or a shifted row show up. Row 0 begins dark, light, light, dark, light.
  bool dark(int x, int y) const { return (x * 7 + y * 3) % 5 < 2; }
  // Wraps at 256: x 36, y 28 gives 216 + 308 = 524, stored as 12. Direct neighbours still differ,
  // by 6 across and 11 down.
  uint8_t grey(int x, int y) const { return uint8_t(x * 6 + y * 11); }

  // Packs the page as the caller of the library does: top line first, no padding beyond whole
  // bytes, colour as R G B. Unused low bits in the last byte of a 1-bit row stay 0.
  std::vector<uint8_t> lines_() const {
    std::vector<uint8_t> packed(size_t(rowBytes()) * lines, 0);
    for (int y = 0; y < lines; ++y) {
      uint8_t* row = packed.data() + size_t(y) * rowBytes();
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 1) {
          // The leftmost pixel is the highest bit: x 10 sets 0x20 in byte 1.
          if (!dark(x, y)) row[x / 8] |= uint8_t(0x80 >> (x % 8));  // a set bit is white
        } else if (bitsPerPixel == 8) {
          row[x] = grey(x, y);
        } else {
          row[x * 3] = grey(x, y);
          row[x * 3 + 1] = uint8_t(x * 3);
          row[x * 3 + 2] = uint8_t(255 - y * 5);
        }
      }
    }
    return packed;
  }
  // Computed from the pixel functions rather than from the packed lines, in the R G B order of
  // DecodedImage::rgb. Grey and 1-bit pixels repeat their level three times, as the decoder's
  // conversion does.
  std::vector<uint8_t> expectedRgb() const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 1) {
          uint8_t level = dark(x, y) ? 0 : 255;
          rgb.insert(rgb.end(), {level, level, level});
        } else if (bitsPerPixel == 8) {
          rgb.insert(rgb.end(), {grey(x, y), grey(x, y), grey(x, y)});
        } else {
          rgb.insert(rgb.end(), {grey(x, y), uint8_t(x * 3), uint8_t(255 - y * 5)});
        }
      }
    return rgb;
  }
};

// The first differing pixel, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Different sizes count as a difference at pixel 0, which also keeps the loop within both
  // buffers.
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return long(i / 3);
  return -1;
}

// Gives every test its own library object and folder, with COM entered on the test's thread, which
// decode requires.
class ImageFileWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // A fatal failure here keeps the test body from running, so the tests can call the entries
    // without checking them again. TearDown still runs and balances the COM call above.
    ASSERT_TRUE(library.loaded()) << library.path();
  }
  void TearDown() override { CoUninitialize(); }

  // Opens a file as the engine does: ordinal 4 right after a grey BMP.
  int32_t openFile(const std::string& path, const ImageFileHeader& header, uint16_t code) {
    // The handle is returned as it came, refusals included, for the test to judge. The answer of
    // the palette entry is ignored here; the palette test checks it.
    int32_t file = library.open(nullptr, path.c_str(), &header, code);
    if (file > 0 && code == IMAGE_FILE_BMP_GREY) library.greyPalette(nullptr, file, 0, 0);
    return file;
  }

  // Writes the page in strips of stripLines, with the engine's byte counts.
  bool writePage(int32_t file, const TestPage& page, int stripLines) {
    const std::vector<uint8_t> packed = page.lines_();
    for (int y = 0; y < page.lines; y += stripLines) {
      // The last strip takes what is left: 29 lines in strips of 10 go out as 10, 10 and 9.
      int rows = std::min(stripLines, page.lines - y);
      // At 1 bit the count passed is larger than the data: ten lines of 37 pixels are announced as
      // 370 but occupy 50 bytes. The library must accept that and still advance by its own stride.
      if (!library.write(nullptr, file, packed.data() + size_t(y) * page.rowBytes(), page.width,
                         rows, 1, int32_t(page.lineSamples() * rows)))
        return false;
    }
    return true;
  }

  Rwimg32 library;
  TempFolder folder;
};

// Adds the format parameter to the fixture, so that GetParam and the helpers above are available
// in the same test.
class ImageFileFormat : public ImageFileWriter, public ::testing::WithParamInterface<Format> {};

// The array is in ordinal order, so names[n - 1] belongs to ordinal n; both lookups must reach the
// same address.
TEST_F(ImageFileWriter, ExportsItsFourEntriesByOrdinalUnderPlainNames) {
  const char* names[] = {"RwImgOpen", "RwImgWrite", "RwImgClose", "RwImgGreyPalette"};
  for (WORD n = 1; n <= 4; ++n)
    EXPECT_EQ(GetProcAddress(library.module(), MAKEINTRESOURCEA(n)),
              GetProcAddress(library.module(), names[n - 1]))
        << names[n - 1];
}

// Width 37 leaves a partial byte on every 1-bit line; the strips do not
// divide the page evenly; the two resolutions differ.
TEST_P(ImageFileFormat, RoundTripsPixelsSizeAndResolution) {
  const Format& format = GetParam();
  const TestPage page{format.bitsPerPixel, 37, 29};
  // The application hands over a file of its own; longer old contents must go.
  const std::string path = folder.file("page.img");
  TempFolder::writeFile(path, std::vector<unsigned char>(65536, 0xAB));

  int32_t file = openFile(path, headerFor(page.width, page.lines, page.bitsPerPixel, 300, 150),
                          format.code);
  // Fatal, because everything after it needs a valid handle.
  ASSERT_GT(file, 0);
  EXPECT_TRUE(writePage(file, page, 10));
  EXPECT_EQ(library.close(file), 1);

  const std::vector<unsigned char> bytes = TempFolder::readFile(path);
  // The largest page here has 29 rows of 111 bytes, about 3 KB, so a file still 65536 bytes long
  // would have kept its old tail.
  EXPECT_LT(bytes.size(), 65536u);
  if (IsEqualGUID(format.container, GUID_ContainerFormatBmp)) {
    ASSERT_GE(bytes.size(), 14u);
    // The size is stored low byte first. The top byte is made unsigned before the shift, since
    // shifting a promoted int by 24 could reach the sign bit.
    EXPECT_EQ(bytes[2] | bytes[3] << 8 | bytes[4] << 16 | uint32_t(bytes[5]) << 24, bytes.size())
        << "file size in the BMP header";
  }
  DecodedImage image;
  ASSERT_EQ(decode(path, image), "");
  EXPECT_TRUE(IsEqualGUID(image.container, format.container));
  EXPECT_TRUE(IsEqualGUID(image.pixelFormat, format.pixelFormat));
  EXPECT_EQ(image.width, page.width);
  EXPECT_EQ(image.height, page.lines);
  // Rounded because a BMP keeps whole pixels per metre: 300 dpi is stored as 11811, which reads
  // back as about 299.9994.
  EXPECT_EQ(std::lround(image.xDpi), 300);
  EXPECT_EQ(std::lround(image.yDpi), 150);
  EXPECT_EQ(firstDifference(image.rgb, page.expectedRgb()), -1);
}

// Names each instance after its format, so a failure ends in, say, /Bmp8 instead of an index.
INSTANTIATE_TEST_SUITE_P(Codes, ImageFileFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::string(info.param.name);
                         });

// Checks the stored palettes entry by entry, which the round trip cannot do because it compares
// converted pixels. The palette entry must answer 1 for the grey BMP alone among these cases.
TEST_F(ImageFileWriter, PalettesMakeGreyARampAndASetBitWhite) {
  struct Case {
    uint16_t code;
    int bitsPerPixel;
    int32_t greyPaletteResult;
    std::vector<WICColor> palette;
  };
  std::vector<WICColor> ramp;
  for (uint32_t i = 0; i < 256; ++i) ramp.push_back(0xFF000000u | i << 16 | i << 8 | i);
  const Case cases[] = {
      {IMAGE_FILE_BMP_GREY, 8, 1, ramp},
      {IMAGE_FILE_BMP_BILEVEL, 1, 0, {0xFF000000u, 0xFFFFFFFFu}},
      {IMAGE_FILE_TIFF_GREY, 8, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = folder.file("palette" + std::to_string(c.code));
    const TestPage page{c.bitsPerPixel, 16, 4};
    const ImageFileHeader header = headerFor(page.width, page.lines, c.bitsPerPixel, 200, 200);
    // Opened directly and not through openFile, so that the palette call below is the first for
    // this file.
    int32_t file = library.open(nullptr, path.c_str(), &header, c.code);
    ASSERT_GT(file, 0);
    EXPECT_EQ(library.greyPalette(nullptr, file, 0, 0), c.greyPaletteResult);
    EXPECT_TRUE(writePage(file, page, page.lines));
    EXPECT_EQ(library.close(file), 1);
    DecodedImage image;
    ASSERT_EQ(decode(path, image), "");
    // An empty list in the table means the palette is not compared, as for the grey TIFF.
    if (!c.palette.empty()) {
      EXPECT_EQ(image.palette, c.palette);
    }
  }
}

TEST_F(ImageFileWriter, CloseCompletesAShortPageWithWhite) {
  const std::string path = folder.file("short.tif");
  const TestPage page{8, 8, 6};
  int32_t file = openFile(path, headerFor(8, 6, 8, 100, 100), IMAGE_FILE_TIFF_GREY);
  ASSERT_GT(file, 0);
  const std::vector<uint8_t> packed = page.lines_();
  // Two of the six lines, 8 bytes each; the other four are never sent.
  ASSERT_EQ(library.write(nullptr, file, packed.data(), 8, 2, 1, 16), 1);
  EXPECT_EQ(library.close(file), 1);
  DecodedImage image;
  ASSERT_EQ(decode(path, image), "");
  std::vector<uint8_t> expected = page.expectedRgb();
  // The first 2 * 8 * 3 = 48 bytes are the lines that were sent; the remaining 96 must read as
  // white.
  std::fill(expected.begin() + 2 * 8 * 3, expected.end(), 255);
  EXPECT_EQ(firstDifference(image.rgb, expected), -1);
}

// Covers refusals from the header checks, from opening the file and from null arguments. None may
// alter an existing file or create a new one.
TEST_F(ImageFileWriter, RefusedOpenLeavesTheFileAsItWas) {
  const std::string existing = folder.file("existing.bmp");
  const std::vector<unsigned char> old = {'o', 'l', 'd'};
  TempFolder::writeFile(existing, old);
  struct Case {
    const char* what;
    std::string path;
    ImageFileHeader header;
    uint16_t code;
  };
  // The missing folder has a valid header and fails only when the file is opened. The last case
  // names a file that does not exist yet, which shows that the header is checked before anything
  // is created.
  const Case cases[] = {
      {"no such folder", folder.file("missing\\page.tif"), headerFor(8, 8, 8, 300, 300),
       IMAGE_FILE_TIFF_GREY},
      {"unknown code", existing, headerFor(8, 8, 8, 300, 300), 11},
      {"grey header, colour code", existing, headerFor(8, 8, 8, 300, 300), IMAGE_FILE_BMP_COLOUR},
      {"colour header, bilevel code", existing, headerFor(8, 8, 24, 300, 300),
       IMAGE_FILE_TIFF_BILEVEL},
      {"no lines", existing, headerFor(8, 0, 1, 300, 300), IMAGE_FILE_BMP_BILEVEL},
      {"new file, bad header", folder.file("new.bmp"), headerFor(0, 8, 8, 300, 300),
       IMAGE_FILE_BMP_GREY},
  };
  for (const Case& c : cases) {
    // Anything below 1 counts as a refusal, so the test does not depend on the exact value.
    EXPECT_LT(library.open(nullptr, c.path.c_str(), &c.header, c.code), 1) << c.what;
  }
  EXPECT_EQ(TempFolder::readFile(existing), old);
  EXPECT_FALSE(TempFolder::exists(folder.file("new.bmp")));
  EXPECT_LT(library.open(nullptr, existing.c_str(), nullptr, IMAGE_FILE_BMP_GREY), 1);
  // The header borrowed here is a valid grey one, which leaves the missing file name as the only
  // reason to refuse.
  EXPECT_LT(library.open(nullptr, nullptr, &cases[1].header, IMAGE_FILE_BMP_GREY), 1);
}

TEST_F(ImageFileWriter, RefusesStripsThatDoNotFitTheOpenPage) {
  const std::string path = folder.file("strips.bmp");
  // Larger than the page needs: 24 pixels at 1 bit are 3 bytes a line, 12 for all four lines.
  const std::vector<uint8_t> strip(24 * 4, 0x55);
  int32_t file = openFile(path, headerFor(24, 4, 1, 300, 300), IMAGE_FILE_BMP_BILEVEL);
  ASSERT_GT(file, 0);
  struct Case {
    const char* what;
    int32_t file;
    const uint8_t* strip;
    int32_t width, rows, byteCount;
  };
  // Each row spoils one thing about an otherwise acceptable call. In the last, two lines need 6
  // bytes and only 5 are announced.
  const Case cases[] = {
      {"no such handle", file + 1000, strip.data(), 24, 1, 24},
      {"handle 0", 0, strip.data(), 24, 1, 24},
      {"negative handle", -1, strip.data(), 24, 1, 24},
      {"no buffer", file, nullptr, 24, 1, 24},
      {"other width", file, strip.data(), 23, 1, 24},
      {"no rows", file, strip.data(), 24, 0, 0},
      {"more lines than the page", file, strip.data(), 24, 5, 24 * 5},
      {"strip shorter than its lines", file, strip.data(), 24, 2, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(library.write(nullptr, c.file, c.strip, c.width, c.rows, 1, c.byteCount), 0)
        << c.what;
  // The refusals took no lines: the whole page still fits.
  EXPECT_EQ(library.write(nullptr, file, strip.data(), 24, 4, 1, 3 * 4), 1);
  // The page is full now, so even a single well-formed line is refused.
  EXPECT_EQ(library.write(nullptr, file, strip.data(), 24, 1, 1, 3), 0);
  EXPECT_EQ(library.close(file), 1);

  // A closed handle must be refused by all three entries that take one, as must closing handle 0.
  EXPECT_EQ(library.write(nullptr, file, strip.data(), 24, 1, 1, 24), 0);
  EXPECT_EQ(library.close(file), 0);
  EXPECT_EQ(library.greyPalette(nullptr, file, 0, 0), 0);
  EXPECT_EQ(library.close(0), 0);
}

// Closing one of several files must not disturb the others, and its number must not come back for
// the next file, or a late call with the old handle would reach the wrong page.
TEST_F(ImageFileWriter, HandlesStayDistinctAndTheTableHasRoomForSeveralFiles) {
  std::vector<int32_t> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(openFile(folder.file("many" + std::to_string(i)), headerFor(8, 1, 8, 72, 72),
                             IMAGE_FILE_TIFF_GREY));
    ASSERT_GT(files.back(), 0);
  }
  EXPECT_EQ(library.close(files[1]), 1);
  const int32_t again = openFile(folder.file("again"), headerFor(8, 1, 8, 72, 72),
                                 IMAGE_FILE_TIFF_GREY);
  ASSERT_GT(again, 0);
  for (int32_t f : files) EXPECT_NE(again, f);
  const uint8_t line[8] = {};
  // The old handle stays dead even though another file has been opened since; the same line goes
  // through on the new one.
  EXPECT_EQ(library.write(nullptr, files[1], line, 8, 1, 1, 8), 0);
  EXPECT_EQ(library.write(nullptr, again, line, 8, 1, 1, 8), 1);
  // Three of these pages never received a line; closing still succeeds, since missing lines are
  // written as white.
  for (int32_t f : {files[0], files[2], files[3], again}) EXPECT_EQ(library.close(f), 1);
}

}  // namespace
