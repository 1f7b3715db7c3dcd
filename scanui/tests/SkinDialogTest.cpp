/*
 * Checks the drawing and placing helpers of CSkinDialog. The drawing tests paint into a
 * MemoryCanvas, whose untouched pixels keep a marker colour, so they can prove both what was drawn
 * and what was left alone. Drawing numbers, frames and the coordinate map works on a dialog object
 * with no window; moving the dialog and restoring the background under a control need the window
 * created first.
 */
#include "SkinDialog.h"

#include "ScanUiTestSupport.h"

namespace {

class SkinDialogTest : public ScanUiTest {};

// The left edges of the four digit places, thousands first, and their common top edge.
const int kX[4] = {4, 30, 56, 82};
const int kY = 5;

TEST_F(SkinDialogTest, DrawNumberDrawsOnlyTheDigitsItShows) {
  // Digit d is bitmap 350 + d and the minus sign is 360. Leading zeros stay blank but inner ones
  // are drawn: 105 gives blank, 351, 350, 355. The minus keeps to the first place, so -25 leaves
  // the second one empty.
  struct Case {
    int value;
    int bitmaps[4];  // at x1..x4, 0 where nothing may be drawn
  } cases[] = {{7, {0, 0, 0, 357}}, {105, {0, 351, 350, 355}}, {-25, {360, 0, 352, 355}},
               {4800, {354, 358, 350, 350}}};
  const SIZE digit = bitmapSize(350);
  ASSERT_GT(digit.cx, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh canvas for each case, so that no digit of the case before counts as drawn.
    MemoryCanvas canvas(120, 60);
    CSkinDialog skin(104, nullptr);
    skin.DrawNumber(CDC::FromHandle(canvas.dc()), c.value, kX[0], kX[1], kX[2], kX[3], kY);
    for (int k = 0; k < 4; ++k) {
      if (c.bitmaps[k]) {
        EXPECT_TRUE(showsBitmap(canvas.dc(), c.bitmaps[k], kX[k], kY)) << "place " << k;
      } else {
        for (int j = 0; j < digit.cy; ++j)
          for (int i = 0; i < digit.cx; ++i)
            ASSERT_EQ(canvas.pixel(kX[k] + i, kY + j), MemoryCanvas::kUntouched) << "place " << k;
      }
    }
  }
}

TEST_F(SkinDialogTest, DigitFrameIsBlackWithLightAndDarkLinesTwoPixelsOutside) {
  MemoryCanvas canvas(100, 80);
  CSkinDialog skin(104, nullptr);
  const RECT box = {20, 20, 70, 60};
  skin.DrawDigitFrame(CDC::FromHandle(canvas.dc()), &box);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ASSERT_EQ(canvas.pixel(x, y), RGB(0, 0, 0)) << x << "," << y;
  // Sampled at the middle of each side, away from the corners where light and dark lines meet.
  const int midX = 45, midY = 40;
  // The 2-pixel lines run along the rectangle grown by 2.
  EXPECT_EQ(canvas.pixel(box.right + 2, midY), 0xF8F8F8u);
  EXPECT_EQ(canvas.pixel(midX, box.bottom + 2), 0xF8F8F8u);
  EXPECT_EQ(canvas.pixel(box.left - 2, midY), 0x303030u);
  EXPECT_EQ(canvas.pixel(midX, box.top - 2), 0x303030u);
  // Nothing beyond the lines.
  EXPECT_EQ(canvas.pixel(box.right + 5, midY), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.pixel(box.left - 5, midY), MemoryCanvas::kUntouched);
}

TEST_F(SkinDialogTest, DrawingMapPutsTheOriginAtTheBottomLeftCorner) {
  MemoryCanvas canvas(10, 10);
  CSkinDialog skin(104, nullptr);
  CDC* dc = CDC::FromHandle(canvas.dc());
  // The edges are inclusive: 256 units span 193 - 44 + 1 = 150 pixels across and 210 - 72 + 1 =
  // 139 up. The point (256, 256) thus lands on 44 + 150 = 194 and 210 - 139 = 71. The negative
  // extent makes y grow upwards.
  skin.SetDrawingMap(dc, 44, 72, 193, 210, 256, -256, MM_ANISOTROPIC);
  POINT points[2] = {{0, 0}, {256, 256}};
  dc->LPtoDP(points, 2);
  EXPECT_EQ(points[0].x, 44);
  EXPECT_EQ(points[0].y, 210);
  EXPECT_EQ(points[1].x, 194);
  EXPECT_EQ(points[1].y, 71);
}

TEST_F(SkinDialogTest, FirstMoveToKeepsThePlaceAndLaterOnesUseTheSavedSize) {
  CSkinDialog skin(248, nullptr);
  ASSERT_TRUE(skin.Create(248, nullptr));
  skin.MoveWindow(50, 60, 300, 200, FALSE);
  // The first call only records the current size, 300 x 200, and ignores the position asked for.
  skin.MoveTo(400, 400, TRUE);
  RECT r;
  skin.GetWindowRect(&r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(skin.savedWidth, 300);
  EXPECT_EQ(skin.savedHeight, 200);

  // Shrunk in between, to show that the next MoveTo brings back the recorded size and not the
  // current one.
  skin.MoveWindow(50, 60, 120, 90, FALSE);
  skin.MoveTo(30, 40, TRUE);
  skin.GetWindowRect(&r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  skin.DestroyWindow();
}

TEST_F(SkinDialogTest, BackgroundPiecesComeBackUnderAControl) {
  CSkinDialog skin(150, nullptr);
  ASSERT_TRUE(skin.Create(150, nullptr));
  ::SetWindowPos(::GetDlgItem(skin, 170), nullptr, 110, 154, 91, 53, SWP_NOZORDER);
  MemoryCanvas canvas(312, 257);
  CDC* dc = CDC::FromHandle(canvas.dc());
  skin.RestoreBackground(dc, 170);  // no background painted yet: nothing
  EXPECT_TRUE(canvas.untouched());
  skin.PaintBackground(dc, 430);
  EXPECT_EQ(skin.backgroundBitmap, 430);
  // The rectangle of control 170 as placed above: 110 + 91 = 201 and 154 + 53 = 207. The frame
  // painted over it gives RestoreBackground something to remove.
  const RECT box = {110, 154, 201, 207};
  skin.DrawDigitFrame(dc, &box);
  skin.RestoreBackground(dc, 170);
  std::unique_ptr<MemoryCanvas> background;
  ASSERT_TRUE(loadPicture(430, background));
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ASSERT_EQ(canvas.pixel(x, y), background->pixel(x, y));
  skin.DestroyWindow();
}

}  // namespace
