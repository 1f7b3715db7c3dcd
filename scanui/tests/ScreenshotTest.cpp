// Pictures for a person to look at: the main dialog's skin with its buttons,
// the function button and the counter in their places, and a sheet of every
// bitmap and cursor of the library.
#include <algorithm>

#include "CheckBitmapButton.h"
#include "Counter.h"
#include "FunButton.h"
#include "RegionButton.h"
#include "ScanUiTestSupport.h"
#include "ScreenShot.h"
#include "SkinDialog.h"

namespace {

// Paints only its own background: bitmap 340 at the client origin. The buttons and the counter are
// child windows that draw themselves on top of it.
class SkinWindow : public CSkinDialog {
 public:
  SkinWindow() : CSkinDialog(104, nullptr) {}

 protected:
  void OnPaint() {
    // CPaintDC validates the update region; without it Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    DrawBitmapAt(&dc, 340, 0, 0);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SkinWindow, CSkinDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class ScreenshotTest : public ScanUiTest {};

// One button of the skin: its control id, its place in client pixels and the four bitmap ids
// handed to LoadBitmaps, where 0 stands for no bitmap. The region flag picks a CRegionButton over
// a CCheckBitmapButton.
struct Placed {
  int id;
  int x, y;
  UINT bitmaps[4];
  bool region;
};

TEST_F(ScreenshotTest, SkinWithItsButtonsFunctionButtonAndCounter) {
  SkinWindow skin;
  ASSERT_TRUE(skin.Create(104, nullptr));
  const SIZE size = bitmapSize(340);
  skin.SetWindowPos(nullptr, 40, 40, size.cx + 1, size.cy + 27, SWP_NOZORDER);
  for (int id : {116, 221}) ::ShowWindow(::GetDlgItem(skin, id), SW_HIDE);
  ::SetWindowPos(::GetDlgItem(skin, 300), nullptr, 172, 336, 92, 29, SWP_NOZORDER);

  const Placed placed[] = {
      {111, 157, 26, {201, 202, 0, 0}, false}, {112, 189, 26, {204, 205, 0, 0}, false},
      {113, 220, 26, {207, 208, 0, 0}, false}, {114, 250, 26, {216, 217, 0, 0}, false},
      {120, 39, 71, {240, 241, 431, 0}, true},  {126, 32, 136, {243, 244, 436, 437}, true},
      {124, 32, 200, {252, 253, 438, 0}, true}, {121, 32, 262, {439, 440, 441, 442}, true},
      {122, 315, 71, {249, 250, 443, 444}, true}, {131, 313, 135, {445, 446, 447, 448}, true},
      {371, 313, 200, {449, 450, 451, 452}, true}, {372, 315, 263, {455, 453, 454, 456}, true}};
  // The sizes match the table: four rows with region false, eight with it true. The loop does not
  // check t and r against them, so a new row needs a larger array. The objects must also live as
  // long as the controls they subclass.
  CCheckBitmapButton tools[4];
  CRegionButton regions[8];
  int t = 0, r = 0;
  for (const Placed& p : placed) {
    CBitmapButton& b = p.region ? static_cast<CBitmapButton&>(regions[r++]) : tools[t++];
    ASSERT_TRUE(b.SubclassDlgItem(p.id, &skin)) << p.id;
    b.LoadBitmaps(p.bitmaps[0], p.bitmaps[1], p.bitmaps[2], p.bitmaps[3]);
    // Only the place is set here. SizeToContent takes the size from the first bitmap, so
    // LoadBitmaps has to come before it.
    b.SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    b.SizeToContent();
  }
  ::ShowWindow(::GetDlgItem(skin, 362), SW_HIDE);
  ::ShowWindow(::GetDlgItem(skin, 360), SW_HIDE);
  tools[0].SetCheck(1);

  CFunButton fun(RECT{134, 378, 295, 452}, &skin, 233);
  fun.SetScanBitmaps(234, 432);
  fun.SetPreviewBitmaps(231, 433);
  fun.SetCloseBitmaps(237, 434);
  CCounter counter(AfxGetResourceHandle(), 339, 435, skin.GetDlgItem(300), 4, 4800);
  counter.SetValue(300);
  skin.ShowWindow(SW_SHOW);
  skin.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The condition never holds, so this pumps messages for the whole wait and lets pending painting
  // finish before the shot.
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(skin, screenshotPath("scanui-skin.bmp")));

  // The counter shows its digits where the skin leaves its well.
  HDC dc = ::GetDC(counter);
  EXPECT_NE(::GetPixel(dc, 34, 14), ::GetPixel(dc, 2, 2));
  ::ReleaseDC(counter, dc);
  skin.DestroyWindow();
}

TEST_F(ScreenshotTest, SheetOfEveryBitmapAndCursor) {
  const int width = 1200;
  MemoryCanvas sheet(width, 1960, RGB(150, 150, 150));
  HDC dc = sheet.dc();
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  int x = 8, y = 8, rowHeight = 0, drawn = 0;
  // Makes room for a w by h picture at x, y and starts a new row when it would cross the right
  // margin. With x at 1100 and w at 100, 1200 exceeds 1192, so x returns to 8 and y moves down by
  // the tallest picture of the row plus 22 for the label. The caller advances x after drawing.
  auto place = [&](int w, int h) {
    if (x + w > width - 8) {
      x = 8;
      y += rowHeight + 22;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, h);
  };
  // The ids have gaps: a width of 0 means there is no such bitmap, and the id is skipped.
  for (UINT id = 200; id < 500; ++id) {
    const SIZE s = bitmapSize(id);
    if (!s.cx) continue;
    // At least 24 pixels are reserved so that a narrow bitmap's label does not run into its
    // neighbour's.
    place(std::max<int>(s.cx, 24), s.cy);
    std::unique_ptr<MemoryCanvas> picture;
    ASSERT_TRUE(loadPicture(id, picture));
    ::BitBlt(dc, x, y, s.cx, s.cy, picture->dc(), 0, 0, SRCCOPY);
    const std::string label = std::to_string(id);
    ::TextOutA(dc, x, y + s.cy + 2, label.c_str(), static_cast<int>(label.size()));
    x += std::max<int>(s.cx, 24) + 10;
    ++drawn;
  }
  // Pins the number of bitmaps with ids 200 to 499; adding or removing one means changing it.
  EXPECT_EQ(drawn, 166);
  for (UINT id : {330u, 331u, 332u, 333u, 334u, 335u, 338u, 339u}) {
    HCURSOR cursor = ::LoadCursorA(engine, MAKEINTRESOURCEA(id));
    ASSERT_NE(cursor, nullptr);
    place(40, 32);
    ::DrawIconEx(dc, x, y, cursor, 32, 32, 0, nullptr, DI_NORMAL);
    const std::string label = "c" + std::to_string(id);
    ::TextOutA(dc, x, y + 34, label.c_str(), static_cast<int>(label.size()));
    x += 50;
  }
  EXPECT_TRUE(sheet.saveBmp(screenshotPath("scanui-resources.bmp").c_str()));
}

}  // namespace
