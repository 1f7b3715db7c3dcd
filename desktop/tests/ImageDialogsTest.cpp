// The image view, the Image Cropping and Fax Enhancement dialogs and their
// image operations, in the test's process over the real image library.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CropDlg.h"
#include "CropImage.h"
#include "FaxEnhanceDlg.h"
#include "FaxImageOps.h"
#include "Image.h"
#include "ImageDlgIds.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "ImageWndClass.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "ScreenShot.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A packed DIB in the library; rows given top-down, each as bytes.
int makeImage(int width, int height, int bpp, const std::vector<Bytes>& rows, BYTE fill = 0) {
  const int stride = ((width * bpp + 31) / 32) * 4;
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  Bytes dib(40 + entries * 4 + stride * height, fill);
  BITMAPINFOHEADER h = {40, width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 200, 200, 0, 0};
  memcpy(dib.data(), &h, 40);
  for (int i = 0; i < entries; ++i) memset(&dib[40 + i * 4], i * 255 / (entries - 1), 3);
  for (int i = 0; i < entries; ++i) dib[40 + i * 4 + 3] = 0;
  for (size_t y = 0; y < rows.size() && static_cast<int>(y) < height; ++y)
    memcpy(&dib[40 + entries * 4 + stride * (height - 1 - y)], rows[y].data(), std::min<size_t>(rows[y].size(), stride));
  return IMG_import_dib(dib.data());
}

// Row y (top-down) of an image's DIB, all its stored bytes.
Bytes row(int image, int y) {
  int32_t w = 0, h = 0, bpp = 0;
  HGLOBAL dib = IMG_get_dib(image, &w, &h, &bpp);
  const int stride = ((w * bpp + 31) / 32) * 4;
  const auto* p = static_cast<const unsigned char*>(GlobalLock(dib));
  const unsigned char* r = p + 40 + (bpp <= 8 ? 4 << bpp : 0) + stride * (h - 1 - y);
  Bytes out(r, r + stride);
  GlobalUnlock(dib);
  return out;
}

bool alive(int image) { return IMG_get_dib(image, nullptr, nullptr, nullptr) != nullptr; }

TEST(CropImage, CutsBitsAtAnyOffsetAndClearsThePadding) {
  struct Case {
    int width, bpp;
    Bytes source;
    RECT cut;
    Bytes expected;  // one whole target row
  } cases[] = {
      {16, 1, {0xB3, 0x55, 0, 0}, {3, 0, 11, 2}, {0x9A, 0, 0, 0}},
      {16, 1, {0xB3, 0x55, 0, 0}, {8, 0, 16, 2}, {0x55, 0, 0, 0}},
      // The bytes after the row's pixels belong to the padding, never to the cut.
      {32, 1, {1, 2, 3, 0xC4}, {24, 0, 32, 2}, {0xC4, 0, 0, 0}},
      {16, 1, {0xFF, 0xFF, 0xFF, 0xFF}, {3, 0, 8, 2}, {0xF8, 0, 0, 0}},
      {12, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {3, 0, 12, 2}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The next row holds other bytes: a copy reading past its row would show them.
    Bytes other(c.source.size(), 0xEE);
    const int image = makeImage(c.width, 3, c.bpp, {c.source, c.source, other});
    ASSERT_GT(image, 0);
    const int cut = CropImage(image, c.cut);
    ASSERT_GT(cut, 0);
    int32_t w = 0, h = 0, bpp = 0;
    IMG_get_dib(cut, &w, &h, &bpp);
    EXPECT_EQ(w, c.cut.right - c.cut.left);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bpp, c.bpp);
    EXPECT_EQ(row(cut, 0), c.expected) << c.width << " at " << c.cut.left;
    EXPECT_EQ(row(cut, 1), c.expected) << c.width << " at " << c.cut.left;
    IMG_delete_image(cut);
    IMG_delete_image(image);
  }
  // The cut takes the rows of the rectangle, counted from the top.
  const int image = makeImage(16, 4, 1, {{0x11, 0x11}, {0x22, 0x22}, {0x33, 0x33}, {0x44, 0x44}});
  const int cut = CropImage(image, RECT{0, 1, 16, 3});
  EXPECT_EQ(row(cut, 0)[0], 0x22);
  EXPECT_EQ(row(cut, 1)[0], 0x33);
  EXPECT_EQ(CropImage(image, RECT{0, 0, 17, 2}), -1);
  IMG_delete_image(cut);
  IMG_delete_image(image);
}

TEST(CleaningFilter, StrongestLevelWhitensEveryNeighbourAndWeakestOnlyLoneSpecks) {
  // Four rows of four bytes; white bits set as in a monochrome bitmap.
  auto rows = [](std::initializer_list<unsigned> second) {
    Bytes r(16, 0);
    int i = 4;
    for (unsigned v : second) r[i++] = static_cast<unsigned char>(v);
    return r;
  };
  // Threshold 0: one white pixel whitens its whole 3 x 3 neighbourhood.
  Bytes one = rows({0, 0x10, 0, 0});
  FilterRows(one.data(), 4, 4, 0);
  EXPECT_EQ(one[5], 0x38);
  EXPECT_EQ(one[9], 0x38);  // the row below it
  EXPECT_EQ(one[1], 0x00);  // the first row stays
  // Threshold 19: a lone black pixel among white goes; a lone white one among black goes black.
  Bytes speck(16, 0xFF);
  speck[5] = 0xEF;
  speck[9] = 0xEF;
  FilterRows(speck.data(), 4, 4, 19);
  EXPECT_EQ(speck[5], 0xFF);
  Bytes lone = rows({0, 0x10, 0, 0});
  FilterRows(lone.data(), 4, 4, 19);
  EXPECT_EQ(lone[5], 0x00);
  // A row longer than 2000 bytes is filtered all along.
  Bytes wide(3 * 2100, 0);
  wide[2100 + 2050] = 0x10;
  FilterRows(wide.data(), 2100, 3, 0);
  EXPECT_EQ(wide[2100 + 2050], 0x38);
}

class ImageDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = folder.file("KIV.INI");
    app.m_pszProfileName = profile.c_str();
    app.SetProgramFolder((folder.path() + "\\").c_str());
    for (const CString& sub : {app.tempFolder, app.desktopFolder, app.dataFolder}) CreateDirectoryA(sub, nullptr);
    ASSERT_TRUE(RegisterImageWndClass());
    previousBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(previousBox);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // A one-page stack holding image.
  std::unique_ptr<CImageGroup> stackOf(int image) {
    auto* page = new CImage("Page", folder.file("page.bmp").c_str(), 0, 0, 0, image);
    return std::make_unique<CImageGroup>("Page", page, 0);
  }
  void click(CDialog& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  std::string text(CDialog& dialog, int id) {
    char buffer[256] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
  }
  bool enabled(CDialog& dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  // The Image Cropping dialog over a new one-page stack of image, shown on top.
  std::unique_ptr<CCropDlg> shownCrop(int image) {
    stacks.push_back(stackOf(image));
    auto dialog = std::make_unique<CCropDlg>(stacks.back().get());
    EXPECT_TRUE(dialog->Create(IDD_CROP));
    ::SetWindowPos(*dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return dialog;
  }
  void shoot(CWnd& window, const char* name) {
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    saveWindowShot(window, screenshotPath(name));
  }

  TempFolder folder;
  std::string profile;
  CKivApp app;
  MessageBoxHandler previousBox;
  std::vector<std::string> boxes;
  std::vector<std::unique_ptr<CImageGroup>> stacks;
};

TEST_F(ImageDialogs, CropZoomsSelectsAndCutsWithUndo) {
  const int image = makeImage(40, 30, 8, {}, 0x80);
  auto stack = stackOf(image);
  CCropDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_CROP));
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(dialog.largestZoom, 1500);
  EXPECT_EQ(text(dialog, IDC_FULL_IMAGE), "40 x 30 pixels");
  EXPECT_EQ(text(dialog, IDC_SEL_WIDTH), "40");
  EXPECT_FALSE(enabled(dialog, IDC_APPLY));
  for (int i = 0; i < 60; ++i) click(dialog, IDC_ZOOM_IN);
  EXPECT_EQ(text(dialog, IDC_ZOOM_TEXT), "1500%");
  EXPECT_FALSE(enabled(dialog, IDC_ZOOM_IN));
  click(dialog, IDC_FIT);
  EXPECT_EQ(text(dialog, IDC_ZOOM_TEXT), "100%");
  EXPECT_FALSE(enabled(dialog, IDC_FIT));

  // Typed fields: a width of 0 is taken as the least, 8; a left past the end stops 8 before it.
  SetDlgItemTextA(dialog, IDC_SEL_LEFT, "100");
  SetDlgItemTextA(dialog, IDC_SEL_WIDTH, "0");
  click(dialog, IDC_SELECT);
  EXPECT_EQ(text(dialog, IDC_SEL_LEFT), "32");
  EXPECT_EQ(text(dialog, IDC_SEL_WIDTH), "8");
  EXPECT_TRUE(enabled(dialog, IDC_APPLY));

  // Releasing a band 3 pixels wide at the right border keeps 8 pixels ending there.
  dialog.view.SetSelection(RECT{37, 0, 40, 30});
  dialog.SendMessage(WM_IMAGEWND_DRAGEND);
  RECT s;
  dialog.view.GetSelection(&s);
  EXPECT_EQ(s.left, 32);
  EXPECT_EQ(s.right, 40);

  // Two cuts and an Undo leave the first cut.
  dialog.view.SetSelection(RECT{4, 2, 24, 22});
  click(dialog, IDC_APPLY);
  const int first = dialog.current;
  EXPECT_EQ(text(dialog, IDC_FULL_IMAGE), "20 x 20 pixels");
  EXPECT_TRUE(enabled(dialog, IDC_UNDO));
  dialog.view.SetSelection(RECT{0, 0, 10, 10});
  click(dialog, IDC_APPLY);
  const int second = dialog.current;
  EXPECT_EQ(text(dialog, IDC_FULL_IMAGE), "10 x 10 pixels");
  EXPECT_TRUE(alive(image));
  click(dialog, IDC_UNDO);
  EXPECT_FALSE(alive(second));
  EXPECT_EQ(dialog.current, first);
  EXPECT_FALSE(enabled(dialog, IDC_UNDO));
  click(dialog, IDOK);
  CImage* page = stack->GetFirstPage();
  EXPECT_EQ(page->handle, first);
  EXPECT_EQ(page->modified, 1);
  EXPECT_FALSE(alive(image));
  int32_t w = 0, h = 0;
  IMG_get_dib(page->handle, &w, &h, nullptr);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 20);
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, CropCancelFreesEveryDialogImage) {
  const int image = makeImage(64, 48, 1, {}, 0xFF);
  auto stack = stackOf(image);
  CCropDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_CROP));
  std::vector<int> made;
  for (int i = 0; i < 3; ++i) {
    dialog.view.SetSelection(RECT{1, 1, 40 - 8 * i, 30 - 6 * i});
    click(dialog, IDC_APPLY);
    made.push_back(dialog.current);
  }
  click(dialog, IDCANCEL);
  for (int h : made) EXPECT_FALSE(alive(h)) << h;
  EXPECT_EQ(stack->GetFirstPage()->handle, image);
  EXPECT_EQ(stack->GetFirstPage()->modified, 0);
  int32_t l = 0, t = 0, w = 0, hh = 0;
  IMG_get_rect(image, &l, &t, &w, &hh);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(hh, 48);
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, CropScreenshotOfAPhotoWithASelection) {
  const int image = IMG_load_file("C:\\Tessory\\samples\\vesk.bmp");
  ASSERT_GT(image, 0);
  auto stack = stackOf(image);
  CCropDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_CROP));
  dialog.view.SetSelection(RECT{120, 60, 400, 250});
  dialog.SendMessage(WM_IMAGEWND_SELCHANGE);
  shoot(dialog, "kiv-crop.bmp");
  EXPECT_EQ(text(dialog, IDC_SEL_LEFT), "120");
  EXPECT_EQ(text(dialog, IDC_SEL_HEIGHT), "190");
  EXPECT_EQ(text(dialog, IDC_FULL_IMAGE), "480 x 320 pixels");
  dialog.DestroyWindow();
}

// The view's client pixels as the screen shows them.
std::vector<COLORREF> viewRow(CImageWnd& view, int y) {
  RECT client;
  view.GetClientRect(&client);
  HDC dc = GetDC(view);
  std::vector<COLORREF> out;
  for (int x = 0; x < client.right; ++x) out.push_back(GetPixel(dc, x, y));
  ReleaseDC(view, dc);
  return out;
}

TEST_F(ImageDialogs, ViewGrabsCornersEdgesAndMovesTheBand) {
  auto shown = shownCrop(makeImage(200, 150, 1, {}, 0xFF));
  CCropDlg& dialog = *shown;
  CImageWnd& view = dialog.view;
  EXPECT_EQ(view.GetBandColour(), RGB(128, 128, 0));
  // The whole page selected: the band fills the view and cannot be moved, but its sides can.
  RECT client;
  view.GetClientRect(&client);
  EXPECT_EQ(view.HitTest(client.right / 2, client.bottom / 2), 0);
  EXPECT_EQ(view.HitTest(1, client.bottom / 2), 7);

  view.SetSelection(RECT{50, 40, 150, 110});
  const RECT b = view.GetBand();
  struct Case {
    int x, y, hit;
  } cases[] = {
      {b.left - 2, b.top - 2, 1},     {b.left - 4, b.top - 4, 0},     {b.right + 2, b.bottom + 2, 2},
      {b.right + 3, b.bottom, 0},     {b.right + 2, b.top - 2, 3},    {b.left - 3, b.bottom + 2, 4},
      {(b.left + b.right) / 2, b.top - 2, 5}, {(b.left + b.right) / 2, b.bottom + 1, 6},
      {b.left + 1, (b.top + b.bottom) / 2, 7}, {b.right - 2, (b.top + b.bottom) / 2, 8},
      {(b.left + b.right) / 2, (b.top + b.bottom) / 2, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(view.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

  // The left edge follows the mouse up to 5 pixels before the right edge.
  const int midY = (b.top + b.bottom) / 2;
  view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.left, midY));
  view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.right - 5, midY));
  EXPECT_EQ(view.GetBand().left, b.right - 5);
  view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.right - 4, midY));
  EXPECT_EQ(view.GetBand().left, b.right - 5);
  view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.right - 4, midY));
  EXPECT_EQ(GetCapture(), nullptr);
  // The release keeps the selection at least 8 pixels wide.
  RECT s;
  view.GetSelection(&s);
  EXPECT_EQ(s.right - s.left, 8);
  EXPECT_EQ(text(dialog, IDC_SEL_WIDTH), "8");

  // After a zoom change exactly one band shows: XOR of white with the pen colour.
  view.SetSelection(RECT{50, 40, 150, 110});
  dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  click(dialog, IDC_ZOOM_IN);
  EXPECT_EQ(view.GetZoom(), 125);
  const RECT band = view.GetBand();
  int bandPixels = 0;
  for (COLORREF c : viewRow(view, (band.top + band.bottom) / 2))
    if (c == RGB(127, 127, 255)) ++bandPixels;
  EXPECT_EQ(bandPixels, 6);
  EXPECT_TRUE(view.IsBandVisible());
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, DraggingASideOrCornerLeavesTheOtherSidesAsTyped) {
  // A page much larger than the view: one screen pixel spans several image pixels.
  auto shown = shownCrop(makeImage(1000, 800, 1, {}, 0xFF));
  CCropDlg& dialog = *shown;
  CImageWnd& view = dialog.view;
  struct Case {
    const char* grab;
    int hit;           // the corner or edge grabbed
    int dx, dy;        // the drag, in view pixels
    bool left, top, right, bottom;  // the sides that move
  } cases[] = {
      {"bottom-right corner", 2, 7, 5, false, false, true, true},
      {"right edge", 8, 9, 0, false, false, true, false},
      {"bottom edge", 6, 0, -6, false, false, false, true},
      {"top-left corner", 1, -4, 3, true, true, false, false},
  };
  for (const Case& c : cases) {
    SetDlgItemTextA(dialog, IDC_SEL_LEFT, "601");
    SetDlgItemTextA(dialog, IDC_SEL_TOP, "103");
    SetDlgItemTextA(dialog, IDC_SEL_WIDTH, "201");
    SetDlgItemTextA(dialog, IDC_SEL_HEIGHT, "299");
    click(dialog, IDC_SELECT);
    const RECT b = view.GetBand();
    const POINT grab = c.hit == 2 ? POINT{b.right, b.bottom}
                       : c.hit == 8 ? POINT{b.right - 1, (b.top + b.bottom) / 2}
                       : c.hit == 6 ? POINT{(b.left + b.right) / 2, b.bottom}
                                    : POINT{b.left, b.top};
    ASSERT_EQ(view.HitTest(grab.x, grab.y), c.hit) << c.grab;
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x + c.dx / 2, grab.y + c.dy / 2));
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x + c.dx, grab.y + c.dy));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(grab.x + c.dx, grab.y + c.dy));
    const int left = std::stoi(text(dialog, IDC_SEL_LEFT)), top = std::stoi(text(dialog, IDC_SEL_TOP));
    const int width = std::stoi(text(dialog, IDC_SEL_WIDTH)), height = std::stoi(text(dialog, IDC_SEL_HEIGHT));
    // A side not grabbed keeps its typed place exactly; a grabbed one followed the mouse.
    EXPECT_NE(left == 601, c.left) << c.grab << ": left " << left;
    EXPECT_NE(top == 103, c.top) << c.grab << ": top " << top;
    EXPECT_NE(left + width == 802, c.right) << c.grab << ": right " << left + width;
    EXPECT_NE(top + height == 402, c.bottom) << c.grab << ": bottom " << top + height;
  }
  shoot(dialog, "kiv-crop-dragged.bmp");
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, ViewScrollsAZoomedPageAndMovesTheBandInsideTheView) {
  const int image = makeImage(200, 150, 1, {}, 0xFF);
  auto stack = stackOf(image);
  CCropDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_CROP));
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  CImageWnd& view = dialog.view;
  view.SetSelection(RECT{60, 40, 140, 110});
  dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  // Moving the band: it follows the mouse but never leaves the view.
  const RECT b = view.GetBand();
  const POINT middle = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  ASSERT_EQ(view.HitTest(middle.x, middle.y), 9);
  view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
  view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(middle.x - 10, middle.y + 5));
  EXPECT_EQ(view.GetBand().left, b.left - 10);
  EXPECT_EQ(view.GetBand().top, b.top + 5);
  view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(middle.x - b.left - 1, middle.y + 5));
  EXPECT_EQ(view.GetBand().left, b.left - 10);
  view.SendMessage(WM_LBUTTONUP, 0, 0);
  RECT moved;
  view.GetSelection(&moved);
  EXPECT_EQ(moved.right - moved.left, 80);

  // Zoomed in, a scroll shows another part: the band moves with it and shows once.
  click(dialog, IDC_ZOOM_IN);
  click(dialog, IDC_ZOOM_IN);
  int32_t left0 = 0, top0 = 0, w0 = 0, h0 = 0;
  IMG_get_rect(image, &left0, &top0, &w0, &h0);
  const RECT before = view.GetBand();
  view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
  view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  int32_t left1 = 0, top1 = 0, w1 = 0, h1 = 0;
  IMG_get_rect(image, &left1, &top1, &w1, &h1);
  EXPECT_GT(left1, left0);
  EXPECT_LT(view.GetBand().left, before.left);
  EXPECT_TRUE(view.IsBandVisible());
  const RECT band = view.GetBand();
  int bandPixels = 0;
  for (COLORREF c : viewRow(view, (band.top + band.bottom) / 2))
    if (c == RGB(127, 127, 255)) ++bandPixels;
  EXPECT_EQ(bandPixels, 6);
  // Cancel gives the page back its whole working rectangle.
  click(dialog, IDCANCEL);
  IMG_get_rect(image, &left1, &top1, &w1, &h1);
  EXPECT_EQ(left1, 0);
  EXPECT_EQ(w1, 200);
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, AnglesAreReducedAndOutOfRangeOnesRefused) {
  struct Case {
    const char* typed;
    double angle;
  } cases[] = {{"365", 5.0}, {"-362", -2.0}, {"720", 0.0}, {"-5", -5.0}, {"2.5", 2.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseAngle(c.typed), c.angle) << c.typed;
  EXPECT_FALSE(std::isfinite(ParseAngle("1e400")));
  EXPECT_FALSE(std::isfinite(ParseAngle("nan")));
  EXPECT_EQ(std::string(FormatAngle(-1.5)), "-1.5000");

  const int image = makeImage(64, 48, 1, {}, 0xFF);
  auto stack = stackOf(image);
  CFaxEnhanceDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_FAX_ENHANCE));
  EXPECT_EQ(text(dialog, IDC_SKEW_ANGLE), "0.0000");
  EXPECT_FALSE(enabled(dialog, IDC_APPLY));
  SetDlgItemTextA(dialog, IDC_SKEW_ANGLE, "365");
  EXPECT_DOUBLE_EQ(dialog.angle, 5.0);
  EXPECT_TRUE(enabled(dialog, IDC_APPLY));
  for (const char* refused : {"5.00005", "1e400", "nan"}) {
    boxes.clear();
    SetDlgItemTextA(dialog, IDC_SKEW_ANGLE, refused);
    click(dialog, IDC_APPLY);
    ASSERT_EQ(boxes.size(), 1u) << refused;
    EXPECT_EQ(boxes[0], "Skew angle must be between -5.0000 and 5.0000 degrees.");
    EXPECT_EQ(dialog.current, image);
  }
  // A comma as the decimal separator, both ways.
  char old[8] = "";
  GetProfileStringA("Intl", "sDecimal", "", old, sizeof old);
  WriteProfileStringA("Intl", "sDecimal", ",");
  EXPECT_EQ(std::string(FormatAngle(1.5)), "1,5000");
  SetDlgItemTextA(dialog, IDC_SKEW_ANGLE, "1,5");
  EXPECT_DOUBLE_EQ(dialog.angle, 1.5);
  boxes.clear();
  SetDlgItemTextA(dialog, IDC_SKEW_ANGLE, "6");
  click(dialog, IDC_APPLY);
  WriteProfileStringA("Intl", "sDecimal", old[0] ? old : nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Skew angle must be between -5,0000 and 5,0000 degrees.");
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, RulerHandleDraggedUpGivesAPositiveAngle) {
  const int image = makeImage(160, 200, 1, {}, 0xFF);
  auto stack = stackOf(image);
  CFaxEnhanceDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_FAX_ENHANCE));
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  EXPECT_DOUBLE_EQ(dialog.ruler.GetAngle(), 0.0);
  CRollHandle& handle = dialog.ruler.rightHandle;
  handle.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  handle.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, -26));
  handle.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, -26));
  EXPECT_GT(dialog.angle, 0.5);
  EXPECT_EQ(text(dialog, IDC_SKEW_ANGLE), std::string(FormatAngle(dialog.angle)));
  EXPECT_TRUE(enabled(dialog, IDC_APPLY));
  // Typing an angle tilts the ruler to about the same slope.
  SetDlgItemTextA(dialog, IDC_SKEW_ANGLE, "-3");
  dialog.UpdateWindow();
  EXPECT_NEAR(dialog.ruler.GetAngle(), -3.0, 0.5);
  dialog.DestroyWindow();
}

TEST(RulerFit, HandleTopsFollowTheTargetWithinTheirBounds) {
  struct Case {
    int left, right;
    double target;
    int lowest, wantLeft, wantRight;
  } cases[] = {
      {50, 50, -10, 100, 50, 40}, {50, 50, 2.5, 100, 50, 52}, {95, 95, 20, 100, 80, 100},
      {5, 5, -20, 100, 20, 0},    {0, 0, 500, 100, 100, 100},
  };
  for (const Case& c : cases) {
    int l = c.left, r = c.right;
    FitHandleTops(l, r, c.target, c.lowest);
    EXPECT_EQ(l, c.wantLeft) << c.target;
    EXPECT_EQ(r, c.wantRight) << c.target;
  }
}

const char* faxSample = "C:\\Tessory\\samples\\fax.pcx";

TEST_F(ImageDialogs, SuggestFindsTheFaxSamplesTurnAndAutoStraightensIt) {
  const int image = IMG_load_file(faxSample);
  ASSERT_GT(image, 0);
  const double found = DetectSkew(image);
  // The sample is turned so that its lines fall to the right by 1.5 degrees.
  EXPECT_NEAR(found, -1.5, 0.25);
  auto stack = stackOf(image);
  CFaxEnhanceDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_FAX_ENHANCE));
  click(dialog, IDC_SUGGEST);
  EXPECT_DOUBLE_EQ(dialog.angle, found);
  EXPECT_EQ(text(dialog, IDC_SKEW_ANGLE), std::string(FormatAngle(found)));
  shoot(dialog, "kiv-fax-enhance.bmp");
  // Auto with cleaning at 1: straight and cleaned, the original kept for Undo.
  dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(dialog.cleaningBar.m_hWnd));
  EXPECT_EQ(dialog.level, 1);
  click(dialog, IDC_AUTO);
  EXPECT_EQ(dialog.previous, image);
  ASSERT_GT(dialog.current, 0);
  EXPECT_NE(dialog.current, image);
  EXPECT_LT(std::fabs(DetectSkew(dialog.current)), 0.25);
  EXPECT_EQ(dialog.level, 0);
  EXPECT_TRUE(enabled(dialog, IDC_UNDO));
  click(dialog, IDC_UNDO);
  EXPECT_EQ(dialog.current, image);
  click(dialog, IDCANCEL);
  EXPECT_EQ(stack->GetFirstPage()->handle, image);
  dialog.DestroyWindow();
}

TEST_F(ImageDialogs, AutoLeavesAStraightPageAloneAndColourPagesAreNotTurned) {
  // Straight lines of ink on white.
  std::vector<Bytes> rows(120, Bytes(40, 0xFF));
  for (int y = 20; y < 120; y += 12)
    for (int x = 4; x < 36; ++x) rows[y][x] = 0x00;
  const int image = makeImage(320, 120, 1, rows);
  EXPECT_EQ(DetectSkew(image), 0.0);
  auto stack = stackOf(image);
  CFaxEnhanceDlg dialog(stack.get());
  ASSERT_TRUE(dialog.Create(IDD_FAX_ENHANCE));
  click(dialog, IDC_AUTO);
  EXPECT_EQ(dialog.current, image);
  EXPECT_EQ(dialog.previous, -1);
  dialog.DestroyWindow();
  const int colour = makeImage(32, 32, 8, {});
  EXPECT_EQ(DetectSkew(colour), 0.0);
  EXPECT_EQ(Deskew(colour, 2.0), -1);
  EXPECT_EQ(CleanImage(colour, 10), -1);
  IMG_delete_image(colour);
}

TEST_F(ImageDialogs, DeskewTurnsInkAboutTheMiddle) {
  // One ink pixel right of the middle moves up (in stored rows) when turned by -90.
  std::vector<Bytes> rows(64, Bytes(8, 0xFF));
  rows[32][5] = 0x7F;  // x 40, y 32 from the top: stored row 31
  const int image = makeImage(64, 64, 1, rows);
  const int turned = Deskew(image, -90.0);
  ASSERT_GT(turned, 0);
  int inkX = -1, inkY = -1;
  for (int y = 0; y < 64; ++y) {
    const Bytes r = row(turned, y);
    for (int x = 0; x < 64; ++x)
      if (!(r[x / 8] & (0x80 >> (x % 8)))) inkX = x, inkY = y;
  }
  // Stored (x 40, y 31) about (32, 32): a = 90 degrees gives (33, 40) stored, row 23 from the top.
  EXPECT_EQ(inkX, 33);
  EXPECT_EQ(inkY, 23);
  IMG_delete_image(turned);
  IMG_delete_image(image);
}

// Drives the modal Image Cropping dialog of the Crop command from inside its loop.
void CALLBACK cutTwiceUndoAndKeep(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND window = FindWindowA("#32770", "Image Cropping");
  if (!window) return;
  KillTimer(nullptr, timer);
  auto* dialog = static_cast<CCropDlg*>(CWnd::FromHandlePermanent(window));
  auto press = [window](int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  dialog->view.SetSelection(RECT{2, 2, 30, 22});
  press(IDC_APPLY);
  dialog->view.SetSelection(RECT{0, 0, 10, 10});
  press(IDC_APPLY);
  press(IDC_UNDO);
  press(IDOK);
}

TEST_F(ImageDialogs, CropCommandKeepsTheCutAndDropsTheText) {
  CKivDoc doc;
  const int image = makeImage(40, 30, 24, {}, 0x40);
  CImageGroup* stack = stackOf(image).release();
  doc.desktop.AddTail(stack);
  doc.SelectOnly(stack);
  const std::string text = std::string(app.dataFolder) + "\\00001.txt";
  TempFolder::writeFile(text, {'a'});
  lstrcpyA(stack->textPath, text.c_str());
  SetTimer(nullptr, 0, 50, cutTwiceUndoAndKeep);
  doc.OnCmdMsg(ID_IMAGE_CROP, CN_COMMAND, nullptr, nullptr);
  CImage* page = stack->GetFirstPage();
  int32_t w = 0, h = 0;
  ASSERT_NE(IMG_get_dib(page->handle, &w, &h, nullptr), nullptr);
  EXPECT_EQ(w, 28);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(page->modified, 1);
  EXPECT_FALSE(TempFolder::exists(text));
  EXPECT_EQ(stack->redrawFlags, 0xFFFF);
  // Fax Enhancement refuses a colour page before it opens.
  boxes.clear();
  doc.OnCmdMsg(ID_IMAGE_FAX_ENHANCE, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Only a black and white image can be enhanced.");
}

TEST_F(ImageDialogs, CleaningRemovesSpecksAndKeepsTheResolution) {
  // White with a lone black speck and a black bar; the speck goes, the bar stays.
  std::vector<Bytes> rows(24, Bytes(8, 0xFF));
  rows[5][3] = 0xEF;  // x 27
  for (int y = 12; y < 18; ++y) rows[y][4] = 0x00;
  const int image = makeImage(64, 24, 1, rows);
  const int cleaned = CleanImage(image, 20 - 1);
  ASSERT_GT(cleaned, 0);
  int32_t w = 0, h = 0, bpp = 0;
  HGLOBAL dib = IMG_get_dib(cleaned, &w, &h, &bpp);
  EXPECT_EQ(bpp, 1);
  EXPECT_EQ(w, 64);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(header->biXPelsPerMeter, 200);
  GlobalUnlock(dib);
  EXPECT_EQ(row(cleaned, 5)[3], 0xFF);
  EXPECT_EQ(row(cleaned, 14)[4], 0x00);
  EXPECT_EQ(row(image, 5)[3], 0xEF);
  IMG_delete_image(cleaned);
  IMG_delete_image(image);
}

}  // namespace
