// The image-format library through its ordinal entries: files in every
// format and depth the desktop uses, page files, memory limits, the
// operations and the views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageLibrary.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace {

// Takes the full path of the loaded library and cuts it after the last backslash, so
// "C:\\a\\accuimr5.dll" gives "C:\\a\\". The library must already be loaded: otherwise the module
// handle is null and Windows answers with the path of the test program.
std::string libraryFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(GetModuleHandleA("accuimr5.dll"), path, MAX_PATH);
  std::string text(path);
  return text.substr(0, text.find_last_of('\\') + 1);
}

// The library's settings file beside it, removed after each test.
class LibrarySettings {
 public:
  // The file is deleted at the start as well, so settings left by a run that broke off can't reach
  // this test.
  LibrarySettings() : path_(libraryFolder() + "accuimr5.ini") { DeleteFileA(path_.c_str()); }
  ~LibrarySettings() { DeleteFileA(path_.c_str()); }
  void set(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), path_.c_str());
  }

 private:
  std::string path_;
};

// An image handle that is freed at the end of the test.
class Held {
 public:
  // Takes whatever an import or load returned, error codes included. Those are negative, so the
  // destructor frees positive values only and a failed load needs no special care.
  explicit Held(int32_t handle) : handle_(handle) {}
  ~Held() {
    if (handle_ > 0) IMG_delete_image(handle_);
  }
  // A copy would free the same handle a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Lets a Held stand directly in the library's calls and in the checks on its value.
  operator int32_t() const { return handle_; }

 private:
  int32_t handle_;
};

// Colours are 0xRRGGBB, row by row from the top, so pixel (x, y) is rgb[y * width + x]. The dpi
// fields take the header's pels-per-metre numbers unconverted, because the DIBs in these tests
// carry plain dpi there.
struct Pixels {
  int width = 0, height = 0, bpp = 0, dpiX = 0, dpiY = 0;
  std::vector<uint32_t> rgb;
};

// Reads the image through its DIB, turning indexes into colours, so images of different depths can
// be compared by rgb alone. Without a DIB the result has no pixels. The block is only locked and
// unlocked here, not freed.
Pixels pixelsOf(int32_t image) {
  Pixels p;
  HGLOBAL dib = IMG_get_dib(image, &p.width, &p.height, &p.bpp);
  if (!dib) return p;
  auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
  auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  p.dpiX = h->biXPelsPerMeter;
  p.dpiY = h->biYPelsPerMeter;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.rgb.push_back(dibPixel(bytes, x, y));
  GlobalUnlock(dib);
  return p;
}

// Sends the DIB through the library's import first, so expected pixels are read the same way as
// those of an image under test. The temporary image is freed on return.
Pixels pixelsOf(const std::vector<uint8_t>& dib) {
  Held image(IMG_import_dib(dib.data()));
  return pixelsOf(image);
}

// The largest difference among red, green and blue, not their sum: 0x102030 against 0x122530
// differs by 2, 5 and 0, which gives 5.
int channelError(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return worst;
}

struct RoundTrip {
  int format;
  int bpp;
};

class FileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FileRoundTrip, KeepsEveryPixelAndTheResolution) {
  const RoundTrip c = GetParam();
  TempFolder folder;
  // The extension says nothing about the format, so the library has to recognise the file by its
  // contents.
  const std::string path = folder.file("img00001.xxx");
  // A width of 37 fills no row evenly: at 1 bit it needs 5 bytes in a row of 8, at 24 bits 111
  // bytes in a row of 112. A mix-up of padding and pixels would therefore show.
  const std::vector<uint8_t> dib = makeTestDib(37, 23, c.bpp, 300);
  Held image(IMG_import_dib(dib.data()));
  ASSERT_GT(image, 0);
  ASSERT_EQ(IMG_save_file(image, path.c_str(), c.format), 0);
  EXPECT_EQ(IMG_file_format(path.c_str()), c.format);
  Held loaded(IMG_load_file(path.c_str()));
  ASSERT_GT(loaded, 0);
  const Pixels before = pixelsOf(image), after = pixelsOf(loaded);
  EXPECT_EQ(after.bpp, c.bpp);
  EXPECT_EQ(after.width, 37);
  EXPECT_EQ(after.height, 23);
  EXPECT_EQ(after.dpiX, 300);
  EXPECT_EQ(after.dpiY, 300);
  EXPECT_EQ(after.rgb, before.rgb);
  BITMAPINFOHEADER info = {};
  ASSERT_EQ(IMGLOW_get_fileinfo(path.c_str(), &info), 0);
  EXPECT_EQ(info.biWidth, 37);
  EXPECT_EQ(info.biHeight, 23);
  EXPECT_EQ(info.biBitCount, c.bpp);
  EXPECT_EQ(info.biXPelsPerMeter, 300);
  EXPECT_EQ(IMG_image_count(path.c_str()), 1);
}

// Only combinations that must come back exactly belong here. JPEG loses detail and has tests of
// its own with a tolerance.
INSTANTIATE_TEST_SUITE_P(Formats, FileRoundTrip,
                         ::testing::Values(RoundTrip{IMAGE_FORMAT_BMP, 1}, RoundTrip{IMAGE_FORMAT_BMP, 4},
                                           RoundTrip{IMAGE_FORMAT_BMP, 8}, RoundTrip{IMAGE_FORMAT_BMP, 24},
                                           RoundTrip{IMAGE_FORMAT_TIFF, 1}, RoundTrip{IMAGE_FORMAT_TIFF, 8},
                                           RoundTrip{IMAGE_FORMAT_TIFF, 24}, RoundTrip{IMAGE_FORMAT_PCX, 1},
                                           RoundTrip{IMAGE_FORMAT_PCX, 8}, RoundTrip{IMAGE_FORMAT_PCX, 24}));

TEST(ImageLibrary, TiffSavesAddPagesInOrder) {
  TempFolder folder;
  const std::string path = folder.file("stack.tif");
  // The differing widths identify the pages, so a page that was overwritten or stored out of order
  // is noticed.
  const int widths[] = {20, 30, 40};
  for (int w : widths) {
    const std::vector<uint8_t> dib = makeTestDib(w, 10, 24, 200);
    Held image(IMG_import_dib(dib.data()));
    ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_TIFF), 0);
  }
  EXPECT_EQ(IMG_image_count(path.c_str()), 3);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (int page = 0; page < 3; ++page) {
    // Page numbers count from 0, and one open file handle serves the three loads.
    Held image(IMG_load_open_file(file, 0, page));
    ASSERT_GT(image, 0) << page;
    const Pixels p = pixelsOf(image);
    EXPECT_EQ(p.width, widths[page]);
    EXPECT_EQ(p.rgb, pixelsOf(makeTestDib(widths[page], 10, 24, 200)).rgb);
  }
  CloseHandle(file);
}

TEST(ImageLibrary, JpegKeepsColourAndGreyWithinASmallErrorAndRefusesBilevel) {
  TempFolder folder;
  for (bool grey : {false, true}) {
    const std::string path = folder.file(grey ? "grey.jpg" : "colour.jpg");
    // Smooth content: what the format is made for.
    std::vector<uint8_t> dib = makeTestDib(64, 48, grey ? 8 : 24, 150, grey);
    // The grey image has a table of 256 entries of 4 bytes before its pixels; the colour image has
    // none.
    auto* bits = dib.data() + sizeof(BITMAPINFOHEADER) + (grey ? 1024 : 0);
    // Rows are 64 or 192 bytes, both multiples of four, so no padding comes in. The values stay
    // within a byte (the grey ones reach 63 x 2 + 47 = 173), so the ramps never wrap into a hard
    // edge.
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (grey) {
          bits[y * 64 + x] = static_cast<uint8_t>(x * 2 + y);
        } else {
          uint8_t* p = bits + y * 192 + x * 3;
          p[0] = static_cast<uint8_t>(x * 3);
          p[1] = static_cast<uint8_t>(y * 4);
          p[2] = static_cast<uint8_t>(250 - x * 2);
        }
      }
    }
    Held image(IMG_import_dib(dib.data()));
    ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_JPEG), 0);
    EXPECT_EQ(IMG_file_format(path.c_str()), IMAGE_FORMAT_JPEG);
    Held loaded(IMG_load_file(path.c_str()));
    ASSERT_GT(loaded, 0);
    const Pixels before = pixelsOf(image), after = pixelsOf(loaded);
    EXPECT_EQ(after.bpp, grey ? 8 : 24);
    EXPECT_EQ(after.dpiX, 150);
    ASSERT_EQ(after.rgb.size(), before.rgb.size());
    double total = 0;
    for (size_t i = 0; i < before.rgb.size(); ++i) total += channelError(before.rgb[i], after.rgb[i]);
    // The limit applies to the mean over the pixels of each pixel's worst channel, so a single
    // pixel may be further off.
    EXPECT_LT(total / before.rgb.size(), 6.0) << (grey ? "grey" : "colour");
  }
  const std::vector<uint8_t> bilevel = makeTestDib(16, 16, 1, 300);
  Held image(IMG_import_dib(bilevel.data()));
  EXPECT_EQ(IMG_save_file(image, folder.file("bilevel.jpg").c_str(), IMAGE_FORMAT_JPEG), -22);
  EXPECT_FALSE(TempFolder::exists(folder.file("bilevel.jpg")));
}

// A failed save leaves the system's error of the call that failed, or none
// when the library failed on its own, whatever came before.
TEST(ImageLibrary, FailedSaveLeavesItsOwnErrorOrNone) {
  TempFolder folder;
  const std::vector<uint8_t> colour = makeTestDib(16, 16, 24, 300);
  Held image(IMG_import_dib(colour.data()));
  const std::string held = folder.file("held.bmp");
  TempFolder::writeFile(held, {'o', 'l', 'd'});
  // A share mode of 0 shuts out every other open of the file while this handle lives, which makes
  // the save below fail with a sharing violation.
  HANDLE viewer = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  // Plants a stale error, so the check after the save can tell a value set by the save from one
  // left over.
  SetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IMG_save_file(image, held.c_str(), IMAGE_FORMAT_BMP), -4);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(viewer);
  const std::vector<uint8_t> bilevel = makeTestDib(16, 16, 1, 300);
  Held page(IMG_import_dib(bilevel.data()));
  SetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IMG_save_file(page, folder.file("bilevel.jpg").c_str(), IMAGE_FORMAT_JPEG), -22);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // A failure set up for the next save is the library's own too.
  LibrarySettings settings;
  // The code is the same -4 that the locked file gave, so only the last error tells the two
  // failures apart.
  settings.set("Faults", "NextSave", "-4");
  SetLastError(ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IMG_save_file(image, folder.file("next.bmp").c_str(), IMAGE_FORMAT_BMP), -4);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
}

// An 8-bit page whose table holds only greys (a bilevel page widened to 8
// bits) stays 8 bits in a JPEG; a coloured table needs 24.
TEST(ImageLibrary, JpegOfAnEightBitPageKeepsEightBitsWhenItsTableIsGrey) {
  TempFolder folder;
  // bpp is the depth of the DIB before it is widened to 8 bits, fileBpp the depth expected in the
  // JPEG.
  struct Case {
    const char* name;
    int bpp;
    int fileBpp;
  } cases[] = {{"bilevel", 1, 8}, {"ramp", 8, 8}, {"colour", 4, 24}};
  for (const Case& c : cases) {
    const std::string path = folder.file(std::string(c.name) + ".jpg");
    // Large plain areas, so the comparison does not measure JPEG's ringing.
    std::vector<uint8_t> dib = makeTestDib(64, 32, c.bpp, 200, c.bpp == 8);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    uint8_t* bits = dib.data() + sizeof *h + 4 * (1 << c.bpp);
    const uint32_t stride = ((64 * c.bpp + 31) / 32) * 4;
    // Each depth gets upright bars 16 pixels wide: 2 bytes at 1 bit, 8 bytes at 4 bits, 16 bytes
    // at 8 bits. The bars thus begin on the edges of JPEG's 8 x 8 blocks. The 8-bit bars take the
    // values 0, 80, 160 and 240; the 4-bit ones use table entries 1 and 3.
    for (int y = 0; y < 32; ++y)
      for (uint32_t i = 0; i < stride; ++i)
        bits[y * stride + i] = static_cast<uint8_t>(c.bpp == 1 ? ((i / 2) % 2 ? 0xFF : 0)
                                                    : c.bpp == 8 ? (i / 16) * 80
                                                                 : ((i / 8) % 2 ? 0x33 : 0x11));
    Held image(IMG_import_dib(dib.data()));
    // The ramp is 8 bits deep already, and the call must succeed for it too.
    ASSERT_EQ(IMG_to_8bit(image), 0) << c.name;
    ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_JPEG), 0) << c.name;
    BITMAPINFOHEADER info = {};
    ASSERT_EQ(IMGLOW_get_fileinfo(path.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.biBitCount, c.fileBpp) << c.name;
    Held loaded(IMG_load_file(path.c_str()));
    ASSERT_GT(loaded, 0) << c.name;
    const Pixels before = pixelsOf(image), after = pixelsOf(loaded);
    EXPECT_EQ(after.bpp, c.fileBpp) << c.name;
    ASSERT_EQ(after.rgb.size(), before.rgb.size());
    double total = 0;
    for (size_t i = 0; i < before.rgb.size(); ++i) total += channelError(before.rgb[i], after.rgb[i]);
    EXPECT_LT(total / before.rgb.size(), 8.0) << c.name;
  }
}

TEST(ImageLibrary, NamesTheFormatOfPageFilesByTheirContents) {
  TempFolder folder;
  const std::vector<uint8_t> dib = makeTestDib(8, 8, 24, 100);
  Held image(IMG_import_dib(dib.data()));
  const int formats[] = {IMAGE_FORMAT_TIFF, IMAGE_FORMAT_BMP, IMAGE_FORMAT_PCX, IMAGE_FORMAT_JPEG};
  int n = 1;
  for (int format : formats) {
    char name[32];
    wsprintfA(name, "img%05d.xxx", n++);
    ASSERT_EQ(IMG_save_file(image, folder.file(name).c_str(), format), 0);
    EXPECT_EQ(IMG_file_format(folder.file(name).c_str()), format) << name;
  }
  // Contents of no known format give -3, a file that isn't there -2, and both the format query and
  // the load must keep the two apart.
  TempFolder::writeFile(folder.file("text.xxx"), {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(IMG_file_format(folder.file("text.xxx").c_str()), -3);
  EXPECT_EQ(IMG_load_file(folder.file("text.xxx").c_str()), -3);
  EXPECT_EQ(IMG_file_format(folder.file("missing.xxx").c_str()), -2);
  EXPECT_EQ(IMG_load_file(folder.file("missing.xxx").c_str()), -2);
}

TEST(ImageLibrary, TruncatedPcxIsUnreadableNotAnOverRead) {
  TempFolder folder;
  const std::vector<uint8_t> dib = makeTestDib(50, 40, 24, 100);
  Held image(IMG_import_dib(dib.data()));
  const std::string path = folder.file("cut.pcx");
  ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_PCX), 0);
  std::vector<uint8_t> bytes = TempFolder::readFile(path);
  // Half the file still holds the whole 128-byte PCX header, so the size is known but the pixel
  // data ends too early.
  bytes.resize(bytes.size() / 2);
  TempFolder::writeFile(path, bytes);
  EXPECT_EQ(IMG_load_file(path.c_str()), -3);
}

TEST(ImageLibrary, LoadAboveTheMemoryLimitFailsUntilReduced) {
  LibrarySettings settings;
  TempFolder folder;
  const std::string path = folder.file("page.tif");
  const std::vector<uint8_t> dib = makeTestDib(200, 100, 24, 300);
  Held image(IMG_import_dib(dib.data()));
  ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_TIFF), 0);
  settings.set("Memory", "Limit", "40000");  // 200 x 100 x 3 = 60000 bytes
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(IMG_load_open_file(file, 0, 0), -1);
  // At 100 x 50 the page needs 100 x 50 x 3 = 15000 bytes, which fits under the limit of 40000.
  IMG_reduce_next(100, 50);
  Held reduced(IMG_load_open_file(file, 0, 0));
  // Withdraws the request, so the last load asks for the full size again and must fail as the
  // first did.
  IMG_reduce_next(0, 0);
  ASSERT_GT(reduced, 0);
  const Pixels p = pixelsOf(reduced);
  EXPECT_EQ(p.width, 100);
  EXPECT_EQ(p.height, 50);
  EXPECT_EQ(p.rgb[0], pixelsOf(image).rgb[0]);
  EXPECT_EQ(IMG_load_open_file(file, 0, 0), -1);
  CloseHandle(file);
}

TEST(ImageLibrary, TurnsAndInversionsGiveBackTheBits) {
  for (int bpp : {1, 4, 8, 24}) {
    // 13 x 7 is neither square nor a whole number of bytes at 1 bit in either direction, so
    // swapped sides or misplaced padding would change the result.
    const std::vector<uint8_t> dib = makeTestDib(13, 7, bpp, 300);
    Held image(IMG_import_dib(dib.data()));
    const Pixels original = pixelsOf(image);
    ASSERT_EQ(IMG_rotate(image, 90), 0);
    const Pixels turned = pixelsOf(image);
    EXPECT_EQ(turned.width, 7);
    EXPECT_EQ(turned.height, 13);
    // Clockwise: the left column, read bottom-up, becomes the top row.
    EXPECT_EQ(turned.rgb[0], original.rgb[6 * 13]);
    // With the first turn these make four quarter turns, a full circle. The 270 and 90 below add
    // up to 360 as well.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(IMG_rotate(image, 90), 0);
    EXPECT_EQ(pixelsOf(image).rgb, original.rgb) << bpp;
    ASSERT_EQ(IMG_rotate(image, 270), 0);
    ASSERT_EQ(IMG_rotate(image, 90), 0);
    EXPECT_EQ(pixelsOf(image).rgb, original.rgb) << bpp;
    ASSERT_EQ(IMG_invert(image), 0);
    EXPECT_NE(pixelsOf(image).rgb, original.rgb);
    ASSERT_EQ(IMG_invert(image), 0);
    EXPECT_EQ(pixelsOf(image).rgb, original.rgb) << bpp;
    // One pass of both flips is a half turn, so the second pass must restore the original.
    for (int twice = 0; twice < 2; ++twice) {
      IMG_flip_horizontal(image);
      IMG_flip_vertical(image);
    }
    EXPECT_EQ(pixelsOf(image).rgb, original.rgb) << bpp;
  }
}

TEST(ImageLibrary, BilevelFilesLoadWithBlackFirst) {
  // A BMP whose table names white first: the library turns the bits.
  std::vector<uint8_t> dib = makeTestDib(16, 4, 1, 300);
  auto* palette = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER));
  // Swapping the two table entries and inverting the bits cancel out: the picture stays the same
  // and only its encoding changes.
  std::swap(palette[0], palette[1]);
  const size_t bitsAt = sizeof(BITMAPINFOHEADER) + 8;
  for (size_t i = bitsAt; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>(~dib[i]);
  std::vector<uint8_t> file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  // The 14 bytes are the BMP file header. The DIB is 40 + 8 + 4 rows of 4 bytes = 64 bytes, so the
  // file size is 78 and the pixels start at 14 + 48 = 62.
  const uint32_t size = static_cast<uint32_t>(14 + dib.size()), offset = 14 + static_cast<uint32_t>(bitsAt);
  // Both numbers are stored low byte first, the size at byte 2 and the offset at byte 10.
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = static_cast<uint8_t>(size >> (8 * i));
    file[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  file.insert(file.end(), dib.begin(), dib.end());
  TempFolder folder;
  TempFolder::writeFile(folder.file("white.bmp"), file);
  Held image(IMG_load_file(folder.file("white.bmp").c_str()));
  ASSERT_GT(image, 0);
  HGLOBAL block = IMG_get_dib(image, nullptr, nullptr, nullptr);
  auto* loaded = static_cast<const uint8_t*>(GlobalLock(block));
  auto* table = reinterpret_cast<const RGBQUAD*>(loaded + sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(table[0].rgbRed, 0);
  EXPECT_EQ(table[1].rgbRed, 255);
  GlobalUnlock(block);
  EXPECT_EQ(pixelsOf(image).rgb, pixelsOf(makeTestDib(16, 4, 1, 300)).rgb);
}

TEST(ImageLibrary, SaveErrorsAndTheWorkingRectangle) {
  LibrarySettings settings;
  TempFolder folder;
  const std::vector<uint8_t> dib = makeTestDib(40, 30, 24, 300);
  Held image(IMG_import_dib(dib.data()));
  // The setting holds for one save: the first returns -9, and the same call straight after it
  // succeeds.
  settings.set("Faults", "NextSave", "-9");
  EXPECT_EQ(IMG_save_file(image, folder.file("a.bmp").c_str(), IMAGE_FORMAT_BMP), -9);
  EXPECT_EQ(IMG_save_file(image, folder.file("a.bmp").c_str(), IMAGE_FORMAT_BMP), 0);
  // Columns 35 to 44 would pass the right edge of an image 40 wide, so the rectangle is refused.
  EXPECT_EQ(IMG_set_rect(image, 35, 0, 10, 10), -6);
  ASSERT_EQ(IMG_set_rect(image, 5, 6, 10, 8), 0);
  int32_t l = 0, t = 0, w = 0, h = 0;
  IMG_get_rect(image, &l, &t, &w, &h);
  EXPECT_EQ((std::vector<int32_t>{l, t, w, h}), (std::vector<int32_t>{5, 6, 10, 8}));
  // With a working rectangle set, the save writes only that part.
  ASSERT_EQ(IMG_save_file(image, folder.file("part.bmp").c_str(), IMAGE_FORMAT_BMP), 0);
  Held part(IMG_load_file(folder.file("part.bmp").c_str()));
  const Pixels p = pixelsOf(part), whole = pixelsOf(image);
  EXPECT_EQ(p.width, 10);
  EXPECT_EQ(p.height, 8);
  // The DIB still covers the whole image despite the rectangle, so the part's first pixel is found
  // at row 6, column 5 of 40-pixel rows.
  EXPECT_EQ(p.rgb[0], whole.rgb[6 * 40 + 5]);
  // A handle that names no image gives -8.
  EXPECT_EQ(IMG_save_file(12345, folder.file("none.bmp").c_str(), IMAGE_FORMAT_BMP), -8);
}

// Receives the pointer that was registered with IMG_set_progress, which lets the count live in the
// test's own variable.
int WINAPI countCalls(int32_t* counter, int32_t) {
  ++*counter;
  return 0;
}

TEST(ImageLibrary, ReportsProgressWhileItWorks) {
  const std::vector<uint8_t> dib = makeTestDib(64, 64, 24, 300);
  Held image(IMG_import_dib(dib.data()));
  int32_t counter = 0;
  IMG_set_progress(&counter, countCalls, 1);
  IMG_rotate(image, 90);
  // The counter is a local variable, so the callback has to be removed before the test ends. The
  // second rotation shows that no calls arrive after that.
  IMG_set_progress(nullptr, nullptr, 0);
  EXPECT_GE(counter, 1);
  const int after = counter;
  IMG_rotate(image, 270);
  EXPECT_EQ(counter, after);
}

TEST(ImageLibrary, BilevelBitmapHasWordRowsAndClearColumnsPastTheImage) {
  const std::vector<uint8_t> dib = makeTestDib(21, 5, 1, 300);
  Held image(IMG_import_dib(dib.data()));
  // The bitmap comes back as a number that may also be an error code, hence the check for a
  // positive value before GDI uses it.
  auto bitmap = reinterpret_cast<HBITMAP>(IMG_get_ddb(image, 21, 5));
  ASSERT_GT(reinterpret_cast<INT_PTR>(bitmap), 0);
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // 21 pixels need 3 bytes, and rows of whole 16-bit words make that 4.
  EXPECT_EQ(info.bmWidthBytes, 4);
  std::vector<uint8_t> bits(4 * 5);
  ASSERT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data()), 20);
  const Pixels p = pixelsOf(image);
  // The last pixel, 20, is bit 3 of byte 2, so the low three bits of that byte (mask 0x07) and the
  // whole of byte 3 lie past the image. In the table 0 is black and 1 white, so a set bit must
  // match a non-zero colour.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 21; ++x)
      EXPECT_EQ((bits[y * 4 + x / 8] >> (7 - x % 8)) & 1, p.rgb[y * 21 + x] ? 1 : 0) << x << "," << y;
    EXPECT_EQ(bits[y * 4 + 2] & 0x07, 0);
    EXPECT_EQ(bits[y * 4 + 3], 0);
  }
  // Back to an image: the same pixels.
  Held back(IMG_import_ddb(bitmap, nullptr));
  EXPECT_EQ(pixelsOf(back).rgb, p.rgb);
  DeleteObject(bitmap);
}

TEST(ImageLibrary, ViewZoomShowsAPartAndScrolls) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  const std::vector<uint8_t> dib = makeTestDib(400, 300, 24, 300);
  Held image(IMG_import_dib(dib.data()));
  ASSERT_EQ(IMG_view_zoom(image, window, 100), 0);
  int32_t l = 0, t = 0, w = 0, h = 0;
  IMG_get_rect(image, &l, &t, &w, &h);
  EXPECT_EQ((std::vector<int32_t>{l, t, w, h}), (std::vector<int32_t>{0, 0, 400, 300}));
  // Twice the zoom shows half of each side, 200 x 150, and keeps the view centred: (400 - 200) / 2
  // = 100 on the left.
  ASSERT_EQ(IMG_view_zoom(image, window, 200), 0);
  IMG_get_rect(image, &l, &t, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 150);
  EXPECT_EQ(l, 100);
  // Paging right moves the left edge from 100 to 200, the furthest it can go with 200 of 400
  // columns shown. The next page down has nowhere to go and returns 0.
  EXPECT_GT(IMG_view_scroll(image, window, SB_PAGEDOWN, nullptr, WM_HSCROLL), 0);
  IMG_get_rect(image, &l, &t, &w, &h);
  EXPECT_EQ(l, 200);
  EXPECT_EQ(IMG_view_scroll(image, window, SB_PAGEDOWN, nullptr, WM_HSCROLL), 0);
  // Drawing the shown part into a memory DC puts its top-left pixel at (0, 0).
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with that would lose the colours.
  HBITMAP target = CreateCompatibleBitmap(screen, 200, 150);
  HGDIOBJ old = SelectObject(memory, target);
  ASSERT_EQ(IMG_draw_image(image, memory, 0, 0, 200, 150), 0);
  const COLORREF drawn = GetPixel(memory, 0, 0);
  // l and t come from the rectangle read after scrolling, while the DIB still covers the full 400
  // columns.
  const uint32_t expected = pixelsOf(image).rgb[static_cast<size_t>(t) * 400 + l];
  // A COLORREF keeps red in its low byte, so the channels are put in 0xRRGGBB order before the
  // comparison.
  EXPECT_EQ(channelError(static_cast<uint32_t>(GetRValue(drawn) << 16 | GetGValue(drawn) << 8 | GetBValue(drawn)), expected), 0);
  // The bitmap must be out of the DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DestroyWindow(window);
}

TEST(ImageLibrary, ResizesAndConvertsDepths) {
  const std::vector<uint8_t> dib = makeTestDib(40, 20, 4, 300);
  Held image(IMG_import_dib(dib.data()));
  const Pixels original = pixelsOf(image);
  // Each step goes to a deeper format (4 to 8 to 24 bits), so the colours must stay exactly equal;
  // only the resize may change them.
  ASSERT_EQ(IMG_to_8bit(image), 0);
  EXPECT_EQ(pixelsOf(image).bpp, 8);
  EXPECT_EQ(pixelsOf(image).rgb, original.rgb);
  ASSERT_EQ(IMG_to_24bit(image), 0);
  EXPECT_EQ(pixelsOf(image).bpp, 24);
  EXPECT_EQ(pixelsOf(image).rgb, original.rgb);
  ASSERT_EQ(IMG_resize(image, 20, 10), 0);
  const Pixels half = pixelsOf(image);
  EXPECT_EQ(half.width, 20);
  EXPECT_EQ(half.height, 10);
  // Resizing changes the pixel count but leaves the stored resolution alone.
  EXPECT_EQ(half.dpiX, 300);
}

}  // namespace
