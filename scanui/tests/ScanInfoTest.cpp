/*
 * Tests how byte counts become short texts, what the scan information panel writes and repaints,
 * and what the About panel draws. The information panel takes its values from the global
 * cursorInfo, so the tests set fields there and then ask for a line's text or a redraw. The
 * fixture resets that global around each test. Line rectangles exist only after the first paint,
 * so the redraw test shows and updates the window before reading them.
 */
#include "AboutDlg.h"
#include "CursorInfo.h"
#include "JobWindowsTestSupport.h"
#include "ScanInfoDlg.h"

namespace {

class ScanInfoTest : public JobWindowsTest {
 protected:
  void SetUp() override {
    JobWindowsTest::SetUp();
    cursorInfo = {};
    cursorInfo.zoomPercent = 100;
  }
  void TearDown() override {
    cursorInfo = {};
    JobWindowsTest::TearDown();
  }
  static std::string line(CScanInfoDlg& info, int i) {
    char text[128];
    info.FormatLine(i, text, sizeof text);
    return text;
  }
};

// Units 0 to 3 are bytes, K, M and G. From 10,240 on, a value is divided by 1,024 and moves up a
// unit: 10,239 bytes stay whole, while 10,485,760 pass through 10,240K to 10M. G is the last unit,
// so 20,480G stays.
TEST(FormatSize, UnitsAndThousands) {
  struct Case {
    uint32_t value;
    int unit;
    const char* text;
  } cases[] = {{5000, 0, "5,000"},      {20480, 0, "20K"},     {20480, 1, "20M"},     {3145728, 2, "3,072G"},
               {10240, 0, "10K"},       {10239, 0, "10,239"},  {999, 0, "999"},       {1000, 1, "1,000K"},
               {10485760, 0, "10M"},    {20480, 2, "20G"},     {20480, 3, "20,480G"}, {20 * 1048576, 2, "20,480G"},
               {2000u * 1048576u, 2, "> 65,536G"}, {20 * 1048576, 3, "> 65,536G"}};
  for (const Case& c : cases) {
    char text[FORMAT_SIZE_LENGTH];
    FormatSize(text, c.value, c.unit);
    EXPECT_STREQ(text, c.text) << c.value << " unit " << c.unit;
  }
}

TEST_F(ScanInfoTest, LinesShowTheCursorBlockAndTheImageSize) {
  CScanInfoDlg info(host);
  ASSERT_TRUE(info.CreatePanel());
  ScanSettings colour;
  SetDefaultSettings(&colour);
  colour.imageType = IMAGE_TYPE_COLOUR;
  colour.pixelType = PIXEL_TYPE_RGB;
  colour.bitsPerSample = 8;
  colour.resolution = 600;
  colour.frameLeft = colour.frameTop = 0;
  colour.frameRight = 8000;
  colour.frameBottom = 10000;
  // The frame is in thousandths of an inch: 8 x 10 inches at 600 dpi give 4800 x 6000 pixels of 3
  // bytes, which is 84,375 KB or 82MB.
  EstimateImageSize(colour, &cursorInfo.sizeKB, &cursorInfo.tooLarge);
  EXPECT_EQ(cursorInfo.tooLarge, 0u);
  EXPECT_EQ(line(info, 3), "Image Size: 82MB");
  // The flag wins over sizeKB, which still holds the earlier size.
  cursorInfo.tooLarge = 1;
  EXPECT_EQ(line(info, 3), "Image Size: > 4GB");

  EXPECT_EQ(line(info, 0), "Zoom: 100%");
  cursorInfo.x = -0.25f;
  cursorInfo.y = 1.5f;
  EXPECT_EQ(line(info, 1), "Cursor:  0.000,  1.500");
  // Formatting the line clamps the negative position in cursorInfo itself, so asking for the text
  // also changes shared state.
  EXPECT_EQ(cursorInfo.x, 0.0f);
  cursorInfo.red = 7;
  cursorInfo.green = 128;
  cursorInfo.blue = 255;
  EXPECT_EQ(line(info, 2), "RGB:   7, 128, 255");
  EXPECT_EQ(line(info, 4).rfind("Avail. Memory: ", 0), 0u);
  EXPECT_EQ(line(info, 5).rfind("Avail. Virtual: ", 0), 0u);
  EXPECT_EQ(line(info, 5).back(), 'B');
}

TEST_F(ScanInfoTest, InvalidateValuesRedrawsOnlyTheLinesAskedAfterTheFirstPaint) {
  CScanInfoDlg info(host);
  ASSERT_TRUE(info.CreatePanel());
  info.InvalidateValues(63);  // nothing laid out yet
  RECT update;
  EXPECT_FALSE(::GetUpdateRect(info, &update, FALSE));
  info.ShowWindow(SW_SHOWNA);
  info.UpdateWindow();
  ASSERT_GT(info.GetLineHeight(), 0);
  for (int i = 0; i < 6; ++i) {
    const RECT& r = info.GetValueRect(i);
    EXPECT_EQ(r.right, 290);
    EXPECT_EQ(r.bottom - r.top, info.GetLineHeight());
    if (i) {
      EXPECT_GT(r.top, info.GetValueRect(i - 1).bottom - 1);
    }
  }
  EXPECT_EQ(info.GetValueRect(0).top, 26);

  // What the preview reports on a mouse move: lines 2 and 3.
  info.InvalidateValues(6);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetUpdateRgn(info, region, FALSE), NULLREGION);
  for (int i = 0; i < 6; ++i) {
    const RECT& r = info.GetValueRect(i);
    const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(::PtInRegion(region, middle.x, middle.y) != 0, i == 1 || i == 2) << "line " << i + 1;
  }
  ::DeleteObject(region);

  // The text is light on the background with a dark shadow.
  cursorInfo.zoomPercent = 800;
  info.InvalidateValues(1);
  info.UpdateWindow();
  // The colour sought is a COLORREF with red in the low byte: red and green 0xEC, blue 0x40, a
  // light yellow.
  bool light = false;
  const RECT& zoom = info.GetValueRect(0);
  for (int y = zoom.top; y < zoom.bottom && !light; ++y)
    for (int x = 22; x < zoom.right && !light; ++x) light = windowPixel(info, x, y) == 0x40ECEC;
  EXPECT_TRUE(light);
  info.DestroyWindow();
}

TEST_F(ScanInfoTest, AboutShowsTheModuleAndVersion) {
  char text[128];
  CAboutDlg::AboutText(text, sizeof text);
  EXPECT_STREQ(text, "Lintra TWAIN Module\n32-bit\n\nVersion:01B1-2.02");
  CAboutDlg about(host);
  ASSERT_TRUE(about.CreatePanel());
  RECT client;
  about.GetClientRect(&client);
  EXPECT_EQ(client.right, 312);
  EXPECT_EQ(client.bottom, 257);
  about.ShowWindow(SW_SHOWNA);
  about.UpdateWindow();
  int face = 0, shadow = 0;
  for (int y = 0; y < 257; y += 1)
    for (int x = 0; x < 312; x += 2) {
      const COLORREF c = windowPixel(about, x, y);
      face += c == 0x00FFFF;
      shadow += c == 0x242424;
    }
  EXPECT_GT(face, 50);
  EXPECT_GT(shadow, 10);
  about.DestroyWindow();
}

}  // namespace
