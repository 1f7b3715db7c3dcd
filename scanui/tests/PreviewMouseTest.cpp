// The real preview window under the mouse: a corner dragged across its
// anchor turns into the opposite corner, and a move over the image tells
// the open scan information window to redraw its cursor and colour lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CursorInfo.h"
#include "PreviewFrames.h"
#include "PreviewSessionFixture.h"
#include "ScanInfoDlg.h"
#include "ScreenShot.h"

namespace {

TEST_F(PreviewSessionTest, ACornerDraggedAcrossItsAnchorBecomesTheOppositeCorner) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const RECT area = {2000, 2000, 5000, 6000};
  // start: where the press falls; beyond: the move's offset past the
  // anchor; zone: the corner the drag then holds.
  const struct {
    const char* name;
    int startZone;
    int dx, dy;  // past the anchor
    int zone;
  } cases[] = {{"top-left to below right", ZONE_TOP_LEFT, 20, 20, ZONE_BOTTOM_RIGHT},
               {"bottom-right to above left", ZONE_BOTTOM_RIGHT, -20, -20, ZONE_TOP_LEFT},
               {"top-right to below left", ZONE_TOP_RIGHT, -20, 20, ZONE_BOTTOM_LEFT},
               {"bottom-left to above right", ZONE_BOTTOM_LEFT, 20, -20, ZONE_TOP_RIGHT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    currentSettings->frameLeft = area.left;
    currentSettings->frameTop = area.top;
    currentSettings->frameRight = area.right;
    currentSettings->frameBottom = area.bottom;
    p.SetFrameArea(area.left, area.top, area.right, area.bottom);
    const RECT f = p.frameClient;
    const bool left = c.startZone == ZONE_TOP_LEFT || c.startZone == ZONE_BOTTOM_LEFT;
    const bool top = c.startZone == ZONE_TOP_LEFT || c.startZone == ZONE_TOP_RIGHT;
    const POINT start = {left ? f.left + 1 : f.right - 1, top ? f.top + 1 : f.bottom - 1};
    // The fixed corner, in the frame's thousandths of an inch.
    const POINT anchorArea = {left ? area.right : area.left, top ? area.bottom : area.top};
    const POINT anchorClient = {left ? f.right : f.left, top ? f.bottom : f.top};
    const POINT to = {anchorClient.x + c.dx, anchorClient.y + c.dy};

    HWND w = p.m_hWnd;
    sendMouse(w, WM_MOUSEMOVE, start.x, start.y, 0);
    ASSERT_EQ(p.zone, c.startZone);
    sendMouse(w, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
    EXPECT_EQ(p.anchor.x, anchorClient.x);
    EXPECT_EQ(p.anchor.y, anchorClient.y);
    sendMouse(w, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    EXPECT_EQ(p.zone, c.zone);
    EXPECT_EQ(p.frameClient.left, std::min(anchorClient.x, to.x));
    EXPECT_EQ(p.frameClient.right, std::max(anchorClient.x, to.x));
    EXPECT_EQ(p.frameClient.top, std::min(anchorClient.y, to.y));
    EXPECT_EQ(p.frameClient.bottom, std::max(anchorClient.y, to.y));
    sendMouse(w, WM_LBUTTONUP, to.x, to.y, 0);

    // The old fixed corner is now the frame's corner opposite the new zone.
    const RECT s = settingsFrame();
    const LONG tolerance = 60;  // one preview pixel and its rounding
    const LONG fixedX = c.dx > 0 ? s.left : s.right, fixedY = c.dy > 0 ? s.top : s.bottom;
    EXPECT_NEAR(fixedX, anchorArea.x, tolerance);
    EXPECT_NEAR(fixedY, anchorArea.y, tolerance);
    EXPECT_LT(s.right - s.left, 1500);  // 20 preview pixels, not the old 3 by 4 inches
    EXPECT_LT(s.bottom - s.top, 1500);
  }
}

TEST_F(PreviewSessionTest, AStraightDragOrAnEdgeDraggedOntoItsOppositeKeepsTheStoredFrame) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const RECT area = {2000, 2000, 5000, 6000};
  const RECT& r = p.imageRect;
  const POINT at = {r.left + (r.right - r.left) * 3 / 4, r.top + (r.bottom - r.top) * 3 / 4};
  // New frames outside the current one, and edges dragged onto the
  // opposite edge.
  const struct {
    const char* name;
    bool edge;
    int dx, dy;
  } cases[] = {{"across", false, 40, 0}, {"down", false, 0, 40}, {"leftwards", false, -40, 0},
               {"left edge onto the right one", true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    currentSettings->frameLeft = area.left;
    currentSettings->frameTop = area.top;
    currentSettings->frameRight = area.right;
    currentSettings->frameBottom = area.bottom;
    p.SetFrameArea(area.left, area.top, area.right, area.bottom);
    if (c.edge) {
      const RECT f = p.frameClient;
      drag(POINT{f.left, (f.top + f.bottom) / 2}, POINT{f.right, (f.top + f.bottom) / 2});
    } else {
      drag(at, POINT{at.x + c.dx, at.y + c.dy});
    }
    const RECT stored = settingsFrame();
    EXPECT_TRUE(EqualRect(&stored, &area)) << stored.left << " " << stored.top << " " << stored.right << " "
                                           << stored.bottom;
    EXPECT_TRUE(EqualRect(&p.frameArea, &area));
    const RECT mapped = p.AreaToClient(area);
    EXPECT_TRUE(EqualRect(&p.frameClient, &mapped));
    EXPECT_EQ(p.dragging, 0u);
  }
}

TEST_F(PreviewSessionTest, AMouseMoveOverThePreviewRedrawsOnlyTheCursorAndColourLines) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  ::SendMessageA(dialog, WM_COMMAND, 371, 0);
  auto* info = static_cast<CScanInfoDlg*>(theScannerDialog->infoWindow);
  ASSERT_NE(info, nullptr);
  info->UpdateWindow();  // the first paint lays the lines out
  ASSERT_GT(info->GetLineHeight(), 0);
  pumpUntil([] { return false; }, 50);
  ::ValidateRect(info->m_hWnd, nullptr);

  CPreviewWnd& p = preview();
  const POINT at = {p.imageRect.left + 40, p.imageRect.top + 50};
  cursorInfo.x = cursorInfo.y = -1;
  sendMouse(p.m_hWnd, WM_MOUSEMOVE, at.x, at.y, 0);
  EXPECT_GT(cursorInfo.x, 0.0f);
  EXPECT_GT(cursorInfo.y, 0.0f);
  EXPECT_EQ(cursorInfo.outside, 0u);

  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetUpdateRgn(info->m_hWnd, region, FALSE), NULLREGION);
  for (int i = 0; i < 6; ++i) {
    const RECT& r = info->GetValueRect(i);
    const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(::PtInRegion(region, middle.x, middle.y) != 0, i == 1 || i == 2) << "line " << i + 1;
  }
  ::DeleteObject(region);

  // What those two lines then read.
  info->UpdateWindow();
  char text[128];
  info->FormatLine(1, text, sizeof text);
  char expected[128];
  std::snprintf(expected, sizeof expected, "Cursor: %6.3f, %6.3f", cursorInfo.x, cursorInfo.y);
  EXPECT_STREQ(text, expected);
  info->FormatLine(2, text, sizeof text);
  EXPECT_STREQ(text, "RGB: 255, 255, 255");  // the white page of a fresh work folder
}

}  // namespace
