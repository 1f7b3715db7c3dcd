// The main window's bars in the test's process: the icon menus, the
// command bar's drop buttons, tips and folder tree, the recycle bin and
// the drops of a dragged stack.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BarsFixture.h"
#include "DesktopViewFixture.h"
#include "MainFrameSupport.h"
#include "AppLink.h"
#include "AppList.h"
#include "RecycleBinButton.h"
#include "ScreenShot.h"

namespace {

class Bars : public BarsFrame {
 protected:
  CDropButton& button(UINT id) {
    for (CDropButton& b : bar().buttons)
      if (b.commandId == static_cast<int>(id)) return b;
    return bar().buttons[0];
  }
  // The screen point at the middle of a target's rectangle.
  POINT centreOf(const CTipRecord& target, CWnd& owner) {
    POINT p = {(target.rect.left + target.rect.right) / 2, (target.rect.top + target.rect.bottom) / 2};
    owner.ClientToScreen(&p);
    return p;
  }
  LPARAM inBar(POINT screen) {
    bar().ScreenToClient(&screen);
    return MAKELPARAM(screen.x, screen.y);
  }
  std::string tipText() { return std::string(bar().tip.text); }
  HTREEITEM folderItem(const char* name) {
    CTreeCtrl& tree = bar().folderTree;
    return doc->folderManager.FindItem(&tree, tree.GetRootItem(), folderIdOf(name));
  }
  int folderIdOf(const char* name) {
    CTreeCtrl& tree = bar().folderTree;
    for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item))
      if (std::string(tree.GetItemText(item)) == name) return static_cast<int>(tree.GetItemData(item));
    return -1;
  }
};

// A colour that is not the see-through key but shows as a magenta tint
// (the picture generator snaps such edge pixels to the key).
bool nearKey(BYTE r, BYTE g, BYTE b) {
  return !(r == 255 && g == 0 && b == 255) && std::min(r, b) - g >= 48;
}

// Pictures of a module whose top-left pixel is the key colour, and how many
// of their other pixels are near the key: name -> count.
struct KeyedPicture {
  std::string name;
  int fringe;
};
std::vector<KeyedPicture> keyedPictures(HMODULE module) {
  std::vector<KeyedPicture> found;
  struct Walk {
    std::vector<KeyedPicture>* found;
  } walk = {&found};
  auto visit = [](HMODULE m, LPCSTR type, LPSTR name, LONG_PTR param) -> BOOL {
    auto* out = reinterpret_cast<Walk*>(param)->found;
    HRSRC where = FindResourceA(m, name, type);
    HGLOBAL loaded = where ? LoadResource(m, where) : nullptr;
    const auto* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data || SizeofResource(m, where) < sizeof(BITMAPINFOHEADER)) return TRUE;
    BITMAPINFOHEADER h;
    memcpy(&h, data, sizeof h);
    const bool icon = type == RT_ICON;
    const int width = h.biWidth, height = icon ? h.biHeight / 2 : std::abs(h.biHeight);
    const int bpp = h.biBitCount;
    if (h.biCompression != BI_RGB || (bpp != 8 && bpp != 24 && bpp != 32) || width <= 0 || height <= 0) return TRUE;
    const int colours = bpp == 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 256) : 0;
    const BYTE* table = data + h.biSize;
    const BYTE* bits = table + colours * 4;
    const int stride = ((width * bpp + 31) / 32) * 4;
    const int maskStride = ((width + 31) / 32) * 4;
    const BYTE* mask = bits + stride * height;
    const bool bottomUp = icon || h.biHeight > 0;
    // r, g, b of a pixel and whether an icon's mask leaves it opaque.
    auto pixel = [&](int x, int y, BYTE* rgb) {
      const int row = bottomUp ? height - 1 - y : y;
      const BYTE* p = bits + row * stride;
      const BYTE* bgr = bpp == 8 ? table + p[x] * 4 : p + x * (bpp / 8);
      rgb[0] = bgr[2];
      rgb[1] = bgr[1];
      rgb[2] = bgr[0];
      return !icon || !(mask[row * maskStride + x / 8] & (0x80 >> (x % 8)));
    };
    BYTE rgb[3];
    pixel(0, 0, rgb);
    // Icons carry their see-through part in the mask: every opaque pixel counts.
    if (!icon && !(rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 255)) return TRUE;
    int fringe = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pixel(x, y, rgb) && nearKey(rgb[0], rgb[1], rgb[2])) ++fringe;
    out->push_back({IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name), fringe});
    return TRUE;
  };
  EnumResourceNamesA(module, RT_BITMAP, visit, reinterpret_cast<LONG_PTR>(&walk));
  EnumResourceNamesA(module, RT_ICON, visit, reinterpret_cast<LONG_PTR>(&walk));
  return found;
}

ULONG_PTR itemValue(HMENU menu, UINT id) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  if (!GetMenuItemInfoA(menu, id, FALSE, &info)) return 0xFFFFFFFF;
  return (info.fType & MFT_OWNERDRAW) ? info.dwItemData : 0xFFFFFFFE;
}

TEST_F(Bars, MenuPopupsCarryToolbarImagesAndFindTheirMnemonics) {
  openFrame();
  CMenu* menu = frame->GetMenu();
  ASSERT_NE(menu, nullptr);
  HMENU file = ::GetSubMenu(menu->m_hMenu, 0), edit = ::GetSubMenu(menu->m_hMenu, 1);
  HMENU image = ::GetSubMenu(menu->m_hMenu, 2), view = ::GetSubMenu(menu->m_hMenu, 3);
  HMENU help = ::GetSubMenu(menu->m_hMenu, 4);
  struct Case {
    HMENU menu;
    UINT id;
    int image;
    int position;
  };
  const Case cases[] = {{file, ID_FILE_NEW_SCAN, 0, 0},        {file, ID_FILE_PRINT, 13, 8},
                        {file, ID_FILE_PRINT_SETUP_CMD, 1000, 9}, {file, ID_FILE_FAX_SETUP, 1000, 12},
                        {help, ID_HELP_WEB, 20, 4},             {image, ID_IMAGE_ROTATE_RIGHT, 17, 0},
                        {edit, ID_EDIT_REMOVE, 1000, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(itemValue(c.menu, c.id), static_cast<ULONG_PTR>(c.image * 65536 + c.position)) << c.id;
  }
  // The pop-up inside Edit is owner-drawn by position, its own items stay plain.
  MENUITEMINFOA bin = {};
  bin.cbSize = sizeof bin;
  bin.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfoA(edit, 14, TRUE, &bin));
  EXPECT_TRUE(bin.fType & MFT_OWNERDRAW);
  EXPECT_EQ(bin.dwItemData, static_cast<ULONG_PTR>(1000 * 65536 + 14));
  EXPECT_EQ(itemValue(bin.hSubMenu, ID_BIN_RETRIEVE_LAST), static_cast<ULONG_PTR>(0xFFFFFFFE));
  // View stays plain, with its check marks.
  EXPECT_EQ(itemValue(view, ID_VIEW_TOOLBAR), static_cast<ULONG_PTR>(0xFFFFFFFE));
  // Alt+E, then B: the Recycle Bin pop-up; a key of no label: the default.
  EXPECT_EQ(frame->SendMessage(WM_MENUCHAR, MAKEWPARAM('b', MF_POPUP), reinterpret_cast<LPARAM>(edit)),
            MAKELRESULT(14, MNC_EXECUTE));
  EXPECT_EQ(frame->SendMessage(WM_MENUCHAR, MAKEWPARAM('Z', MF_POPUP), reinterpret_cast<LPARAM>(edit)), 0);
  // Through the frame's owner-draw messages: items without an image are 4 lower.
  MEASUREITEMSTRUCT withImage = {ODT_MENU, 0, ID_FILE_PRINT, 0, 0, itemValue(file, ID_FILE_PRINT)};
  MEASUREITEMSTRUCT without = {ODT_MENU, 0, ID_FILE_FAX_SETUP, 0, 0, itemValue(file, ID_FILE_FAX_SETUP)};
  frame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&withImage));
  frame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&without));
  EXPECT_EQ(withImage.itemHeight, 24u);
  EXPECT_EQ(without.itemHeight, 20u);
  EXPECT_GT(withImage.itemWidth, 24u + 4u);
}

TEST_F(Bars, ScreenshotOfAnOpenIconMenu) {
  openActiveFrame();
  std::vector<CImageGroup*> s = addStacks(1);
  doc->SelectOnly(s[0]);
  menuShotPath = screenshotPath("kiv-icon-menu.bmp");
  DeleteFileA(menuShotPath.c_str());
  SetTimer(nullptr, 0, 300, shootMenu);
  RECT r;
  frame->GetWindowRect(&r);
  HMENU file = ::GetSubMenu(frame->GetMenu()->m_hMenu, 0);
  // The frame's pop-up update greys what the selection cannot do.
  ::TrackPopupMenu(file, TPM_LEFTALIGN, r.left + 40, r.top + 60, 0, frame->m_hWnd, nullptr);
  EXPECT_NE(GetFileAttributesA(menuShotPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Bars, CommandBarStacksItsButtonsOrShowsTheFolders) {
  openActiveFrame();
  RECT client, area;
  frame->GetClientRect(&client);
  bar().GetWindowRect(&area);
  frame->ScreenToClient(&area);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.right - area.left, 133);
  EXPECT_EQ(bar().GetDlgCtrlID(), 59647);
  EXPECT_FALSE(bar().folderTree.IsWindowVisible());
  RECT inner;
  bar().GetClientRect(&inner);
  const int w = bar().buttons[0].rect.right - bar().buttons[0].rect.left;
  const int h = bar().buttons[0].rect.bottom - bar().buttons[0].rect.top;
  ASSERT_GT(w, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(bar().buttons[i].rect.left, (inner.right - w) / 2) << i;
    EXPECT_EQ(bar().buttons[i].rect.top, (inner.bottom - 6 * h) / 2 + i * h) << i;
    EXPECT_TRUE(bar().buttons[i].IsWindowVisible());
  }
  EXPECT_EQ(std::string(button(ID_FILE_FAX).tipText), "Sends a fax of the selected images");
  EXPECT_EQ(std::string(button(ID_SHOW_FOLDERS).tipText), "Switch between folders in your filing cabinet");
  // The drawer button: the folders, with their push buttons at the bottom.
  POINT drawer = centreOf(button(ID_SHOW_FOLDERS), bar());
  POINT local = drawer;
  button(ID_SHOW_FOLDERS).ScreenToClient(&local);
  button(ID_SHOW_FOLDERS).SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
  EXPECT_EQ(button(ID_SHOW_FOLDERS).state, 1);
  button(ID_SHOW_FOLDERS).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
  EXPECT_EQ(bar().folderMode, 1);
  EXPECT_TRUE(bar().folderTree.IsWindowVisible());
  EXPECT_FALSE(bar().buttons[0].IsWindowVisible());
  RECT goBack;
  bar().folderButtons[3].GetWindowRect(&goBack);
  bar().ScreenToClient(&goBack);
  EXPECT_EQ(goBack.left, 5);
  EXPECT_EQ(goBack.bottom, inner.bottom - 5);
  char text[32] = "";
  GetWindowTextA(bar().folderButtons[3].m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Go Back");
  GetWindowTextA(bar().folderButtons[0].m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Search");
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(bar().folderButtons[3].IsWindowEnabled());
  // View menu states follow the mode.
  frame->SendMessage(WM_COMMAND, ID_VIEW_COMMANDBAR);
  EXPECT_EQ(bar().folderMode, 0);
  EXPECT_TRUE(bar().IsWindowVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_COMMANDBAR);
  EXPECT_FALSE(bar().IsWindowVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_FOLDERBAR);
  EXPECT_TRUE(bar().IsWindowVisible());
  EXPECT_EQ(bar().folderMode, 1);
  // Folder mode is kept for the next start.
  frame->SendMessage(WM_CLOSE);
  frame = nullptr;
  EXPECT_EQ(app.GetProfileInt("MainFrame", "ViewFolders", 0), 1u);
  doc = std::make_unique<CKivDoc>();
  openActiveFrame();
  EXPECT_EQ(bar().folderMode, 1);
  EXPECT_TRUE(bar().folderTree.IsWindowVisible());
  frame->SendMessage(WM_COMMAND, ID_HIDE_FOLDERS);
  EXPECT_EQ(bar().folderMode, 0);
}

TEST_F(Bars, DropButtonFollowsTheMouseAndGreysWithItsCommand) {
  openActiveFrame();
  CDropButton& fax = button(ID_FILE_FAX);
  // No stack selected: fax is greyed, its missing X picture shows the up picture.
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(fax.IsWindowEnabled());
  EXPECT_EQ(fax.state, 3);
  std::vector<CImageGroup*> s = addStacks(1);
  doc->SelectOnly(s[0]);
  frame->OnIdleUpdateCmdUI();
  EXPECT_EQ(fax.state, 0);
  // Pointed at, it takes no capture (the frame's shortcuts keep working)
  // and goes up again when the pointer leaves.
  fax.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(fax.state, 2);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  fax.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(fax.state, 0);
  fax.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(fax.state, 2);
  // Pressed, it holds the capture.
  fax.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(fax.state, 1);
  EXPECT_EQ(CWnd::GetCapture(), &fax);
  // Leaving while pressed: up again, the capture given back.
  fax.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-20, 5));
  EXPECT_EQ(fax.state, 0);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(Bars, OnBackgroundButtonsShowTheDesktopPictureAroundThemselves) {
  HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
  ASSERT_NE(back, nullptr);
  app.background.Attach(back);
  openActiveFrame();
  CDropButton& scan = button(ID_FILE_NEW_SCAN);
  scan.RedrawWindow();
  bar().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  // The button's top-left pixel is its key colour: the background shows there.
  POINT corner = {0, 0};
  scan.ClientToScreen(&corner);
  POINT inFrame = corner;
  frame->ScreenToClient(&inFrame);
  HDC screen = GetDC(nullptr);
  const COLORREF shown = GetPixel(screen, corner.x, corner.y);
  ReleaseDC(nullptr, screen);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, back);
  const COLORREF behind = GetPixel(memory, inFrame.x, inFrame.y);
  SelectObject(memory, old);
  DeleteDC(memory);
  EXPECT_EQ(shown, behind);
  EXPECT_NE(shown, RGB(255, 0, 255));
}

// Every picture shown with a see-through key colour, in both bitmap
// libraries and the program's own resources, has no edge pixel tinted by
// the key.
TEST_F(Bars, KeyColouredPicturesHaveNoMagentaFringe) {
  HMODULE colours256 = LoadLibraryExA("C:\\Tessory\\Kiv256.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(colours256, nullptr);
  const std::pair<const char*, HMODULE> modules[] = {
      {"Kiv24", pictures}, {"Kiv256", colours256}, {"program", GetModuleHandleA(nullptr)}};
  for (const auto& [library, module] : modules) {
    const std::vector<KeyedPicture> found = keyedPictures(module);
    EXPECT_FALSE(found.empty()) << library;
    for (const KeyedPicture& picture : found) EXPECT_EQ(picture.fringe, 0) << library << " " << picture.name;
  }
  // The ones that must be among them.
  std::vector<std::string> names;
  for (const KeyedPicture& picture : keyedPictures(pictures)) names.push_back(picture.name);
  for (const char* name : {"SCANU", "FAXF", "GARBAGU", "GARBAGFD", "PRESSLYNX"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  names.clear();
  for (const KeyedPicture& picture : keyedPictures(GetModuleHandleA(nullptr))) names.push_back(picture.name);
  for (const char* name : {"102", "302", "360", "361"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  FreeLibrary(colours256);
}

// On the screen: both bars over the desktop picture, the buttons up and
// one lit under the mouse, the full bin, and not one magenta-ish pixel.
TEST_F(Bars, ScreenAroundTheBarsShowsNoMagenta) {
  HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
  ASSERT_NE(back, nullptr);
  app.background.Attach(back);
  openActiveFrame();
  addStacks(2);
  doc->recycleBin.AddHead(doc->desktop.RemoveTail());
  frame->RefreshRecycleButton();
  CDropButton& scan = button(ID_FILE_NEW_SCAN);
  scan.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-bars-no-magenta.bmp")));
  RECT area;
  frame->GetWindowRect(&area);
  const std::vector<DWORD> pixels = screenPixels(area);
  int magenta = 0, firstX = -1, firstY = -1;
  const int width = area.right - area.left;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const DWORD p = pixels[i];
    if (nearKey(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)) ||
        (p & 0xFFFFFF) == 0xFF00FF) {
      if (!magenta++) firstX = static_cast<int>(i) % width, firstY = static_cast<int>(i) / width;
    }
  }
  EXPECT_EQ(magenta, 0) << "first at " << firstX << "," << firstY << " of the frame";
}

// Wine draws the caption buttons with its glyph font: the close button
// shows a cross (mirror-symmetric), not the letter "r" it stands for.
TEST_F(Bars, CaptionButtonsAreDrawnAsGlyphs) {
  HDC dc = GetDC(nullptr);
  HFONT glyphs = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marlett");
  HGDIOBJ old = SelectObject(dc, glyphs);
  char face[LF_FACESIZE] = "";
  GetTextFaceA(dc, sizeof face, face);
  SelectObject(dc, old);
  DeleteObject(glyphs);
  ReleaseDC(nullptr, dc);
  EXPECT_STREQ(face, "Marlett");

  openActiveFrame();
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
  pumpUntil([] { return false; }, 200);
  RECT window;
  frame->GetWindowRect(&window);
  EXPECT_TRUE(saveScreenArea({window.left, window.top, window.right, window.top + 40},
                             screenshotPath("kiv-caption-buttons.bmp")));
  // The close button: the rightmost of the caption, inside the sizing frame.
  const int edge = GetSystemMetrics(SM_CXFRAME), top = GetSystemMetrics(SM_CYFRAME);
  const int bw = GetSystemMetrics(SM_CXSIZE), bh = GetSystemMetrics(SM_CYSIZE);
  const RECT button = {window.right - edge - bw + 2, window.top + top + 2, window.right - edge - 2, window.top + top + bh - 2};
  const std::vector<DWORD> pixels = screenPixels(button);
  const int w = button.right - button.left, h = button.bottom - button.top;
  auto dark = [&](int x, int y) {
    const DWORD p = pixels[static_cast<size_t>(y) * w + x];
    return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 80;
  };
  int left = w, right = -1, upper = h, lower = -1, count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y)) {
        left = std::min(left, x), right = std::max(right, x), upper = std::min(upper, y), lower = std::max(lower, y);
        ++count;
      }
  ASSERT_GT(count, 0) << "nothing drawn on the close button";
  EXPECT_GE(right - left, 4);
  EXPECT_GE(lower - upper, 4);
  int mirrored = 0;
  for (int y = upper; y <= lower; ++y)
    for (int x = left; x <= right; ++x)
      if (dark(x, y) && dark(left + right - x, y) && dark(x, upper + lower - y)) ++mirrored;
  EXPECT_GE(mirrored * 10, count * 8) << mirrored << " of " << count << " dark pixels mirrored";
}

TEST_F(Bars, TipsShowAfterTheRestAndFollowTheMouseWhileTheFrameIsActive) {
  openActiveFrame();
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  const POINT fax = centreOf(button(ID_FILE_FAX), bar());
  const POINT mail = centreOf(button(ID_FILE_SEND_MAIL), bar());
  SetCursorPos(fax.x, fax.y);
  bar().SendMessage(WM_MOUSEMOVE, 0, inBar(fax));
  EXPECT_FALSE(bar().tip.IsWindowVisible());
  bar().SendMessage(WM_TIMER, kTipDelayTimer);
  EXPECT_TRUE(bar().tip.IsWindowVisible());
  EXPECT_EQ(tipText(), "Sends a fax of the selected images");
  EXPECT_EQ(bar().hoverState, 0);
  // Centred over the button's top edge: the bar is narrow, so the balloon opens to the left.
  RECT tipArea;
  bar().tip.GetWindowRect(&tipArea);
  EXPECT_EQ(tipArea.right - tipArea.left, 165);
  EXPECT_EQ(tipArea.bottom - tipArea.top, 82);
  const CTipRecord& faxRecord = button(ID_FILE_FAX);
  POINT top = {(faxRecord.rect.left + faxRecord.rect.right) / 2, faxRecord.rect.top + 10};
  bar().ClientToScreen(&top);
  EXPECT_EQ(tipArea.left, top.x - 133);
  EXPECT_EQ(tipArea.top, top.y - 82);
  pump();
  EXPECT_TRUE(saveScreenArea(RECT{tipArea.left - 10, tipArea.top - 10, tipArea.right + 40, tipArea.bottom + 60},
                             screenshotPath("kiv-tip.bmp")));
  // Straight on to MAIL: its tip at once.
  SetCursorPos(mail.x, mail.y);
  bar().SendMessage(WM_MOUSEMOVE, 0, inBar(mail));
  EXPECT_EQ(tipText(), "Sends mail of the selected images");
  EXPECT_TRUE(bar().tip.IsWindowVisible());
  // Off the targets: hidden at the next check.
  RECT frameArea;
  frame->GetWindowRect(&frameArea);
  SetCursorPos(frameArea.right - 20, frameArea.bottom - 40);
  bar().SendMessage(WM_TIMER, kTipWatchTimer);
  EXPECT_FALSE(bar().tip.IsWindowVisible());
  EXPECT_EQ(bar().hoverState, -1);
  bar().SendMessage(WM_TIMER, kTipGraceTimer);
  EXPECT_EQ(bar().hoverState, -2);
  // While another window is active no tip shows.
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 1000, 900, 40, 40, nullptr,
                             nullptr));
  ::SetActiveWindow(other.m_hWnd);
  SetCursorPos(fax.x, fax.y);
  bar().SendMessage(WM_MOUSEMOVE, 0, inBar(fax));
  bar().SendMessage(WM_TIMER, kTipDelayTimer);
  EXPECT_FALSE(bar().tip.IsWindowVisible());
  other.DestroyWindow();
}

TEST_F(Bars, BalloonOpensToTheLeftWhereTheBarEnds) {
  openActiveFrame();
  // The application bar is wide enough for both tails to lie on the screen.
  CTip& tip = frame->applicationBar.tip;
  RECT barArea;
  frame->applicationBar.GetClientRect(&barArea);
  // x + 155 below the bar's width: tail at the left.
  tip.Show("Left", barArea.right - 156, 300);
  RECT r;
  tip.GetWindowRect(&r);
  EXPECT_EQ(r.left, barArea.right - 166);
  EXPECT_EQ(r.top, 300 - 82);
  tip.Show("Right", barArea.right - 155, 300);
  tip.GetWindowRect(&r);
  EXPECT_EQ(r.left, barArea.right - 155 - 133);
  // The see-through corners are cut out of the window.
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(tip.m_hWnd, shape), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(shape, 0, 81));
  EXPECT_TRUE(PtInRegion(shape, 80, 30));
  DeleteObject(shape);
  tip.Show("", 10, 10);
  EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(Bars, DraggedStackTakesDropButtonsThatTakeDropsAndFoldersOfTheTree) {
  openActiveFrame();
  std::vector<CImageGroup*> s = addStacks(2);
  doc->SelectOnly(s[0]);
  app.draggedStack = s[0];
  const POINT scan = centreOf(button(ID_FILE_NEW_SCAN), bar());
  const POINT print = centreOf(button(ID_FILE_PRINT), bar());
  EXPECT_EQ(bar().HitTest(scan.x, scan.y), nullptr);
  CDropTarget* target = bar().HitTest(print.x, print.y);
  EXPECT_EQ(target, static_cast<CDropTarget*>(&button(ID_FILE_PRINT)));
  bar().SetHoverTarget(target);
  EXPECT_EQ(button(ID_FILE_PRINT).state, 1);
  EXPECT_EQ(tipText(), "Prints the selected images");
  // A greyed button the stack leaves goes back to its greyed look.
  button(ID_FILE_FAX).EnableWindow(FALSE);
  bar().SetHoverTarget(&button(ID_FILE_FAX));
  EXPECT_EQ(button(ID_FILE_PRINT).state, 0);
  bar().SetHoverTarget(nullptr);
  EXPECT_EQ(button(ID_FILE_FAX).state, 3);
  app.draggedStack = nullptr;
  // Without a drag SCAN answers for its tip and click.
  EXPECT_EQ(bar().HitTest(scan.x, scan.y), static_cast<CDropTarget*>(&button(ID_FILE_NEW_SCAN)));

  // In folder mode, a stack dropped on "Taxes" leaves the folder shown.
  frame->SendMessage(WM_COMMAND, ID_SHOW_FOLDERS);
  CTreeCtrl& tree = bar().folderTree;
  HTREEITEM taxes = folderItem("Taxes");
  ASSERT_NE(taxes, nullptr);
  RECT itemArea = {};
  memcpy(&itemArea, &taxes, sizeof taxes);
  ASSERT_TRUE(tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemArea)));
  POINT onTaxes = {(itemArea.left + itemArea.right) / 2, (itemArea.top + itemArea.bottom) / 2};
  tree.ClientToScreen(&onTaxes);
  POINT inFrame = onTaxes;
  frame->ScreenToClient(&inFrame);
  item(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  ASSERT_EQ(app.draggedStack, s[1]);
  frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inFrame.x, inFrame.y));
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, TVGN_DROPHILITE)), taxes);
  frame->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inFrame.x, inFrame.y));
  EXPECT_EQ(s[1]->folderId, 8);
  EXPECT_FALSE(tree.SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(taxes), TVIS_DROPHILITED));
  EXPECT_EQ(countText(), "1 image(s)");
}

TEST_F(Bars, FoldersAreCreatedRenamedAndDeletedWithTheirStacks) {
  openActiveFrame();
  CTreeCtrl& tree = bar().folderTree;
  HTREEITEM root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);
  // The root keeps its name.
  EXPECT_EQ(tree.SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(root)), 0);
  tree.SelectItem(root);
  frame->SendMessage(WM_COMMAND, ID_EDIT_CREATE_FOLDER);
  EXPECT_EQ(bar().folderMode, 1);
  HTREEITEM created = tree.GetSelectedItem();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(std::string(tree.GetItemText(created)), "New Folder");
  EXPECT_EQ(tree.GetItemData(created), 10u);
  HWND edit = reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL));
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "Aaa");
  tree.SendMessage(TVM_ENDEDITLABELNOW, FALSE);
  pump();
  EXPECT_EQ(std::string(tree.GetItemText(tree.GetChildItem(root))), "Aaa");
  char caption[64] = "";
  GetWindowTextA(frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tessory - Aaa");
  // An empty name is refused.
  tree.SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(created));
  edit = reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL));
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "");
  tree.SendMessage(TVM_ENDEDITLABELNOW, FALSE);
  pump();
  EXPECT_EQ(std::string(tree.GetItemText(created)), "Aaa");

  // Taxes with a subfolder: both folders' stacks go to the bin.
  std::vector<CImageGroup*> s = addStacks(3);
  HTREEITEM taxes = folderItem("Taxes");
  ASSERT_NE(taxes, nullptr);
  HTREEITEM sub = tree.InsertItem("Receipts 2023", 0, 1, taxes);
  tree.SetItemData(sub, 40);
  s[0]->folderId = 8;
  s[1]->folderId = 40;
  tree.SelectItem(taxes);
  frame->OnIdleUpdateCmdUI();
  answer = IDNO;
  frame->SendMessage(WM_COMMAND, ID_EDIT_DELETE_FOLDER);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Are you sure you want to delete folder 'Taxes' and all of its contents?");
  EXPECT_NE(folderItem("Taxes"), nullptr);
  answer = IDYES;
  frame->SendMessage(WM_COMMAND, ID_EDIT_DELETE_FOLDER);
  EXPECT_EQ(folderItem("Taxes"), nullptr);
  EXPECT_EQ(doc->desktop.GetCount(), 1);
  EXPECT_EQ(doc->recycleBin.GetCount(), 2);
  EXPECT_EQ(std::string(doc->folderManager.GetFolderName(8)), "");
  // The next archive keeps the folders without it.
  ASSERT_TRUE(doc->OnSaveDocument(app.archivePath));
  const std::vector<unsigned char> bytes = TempFolder::readFile(std::string(app.archivePath));
  const std::string saved(bytes.begin(), bytes.end());
  EXPECT_EQ(saved.find("Taxes"), std::string::npos);
  EXPECT_NE(saved.find("Travel"), std::string::npos);
  // The root cannot be deleted: Delete Folder greys for it, not for a folder.
  struct EnableProbe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override {
      enabled = on ? 1 : 0;
      CCmdUI::Enable(on);
    }
  };
  for (const bool onRoot : {false, true}) {
    tree.SelectItem(onRoot ? root : folderItem("Travel"));
    EnableProbe state;
    state.m_nID = ID_EDIT_DELETE_FOLDER;
    EXPECT_TRUE(state.DoUpdate(frame, FALSE));
    EXPECT_EQ(state.enabled, onRoot ? 0 : 1) << (onRoot ? "root" : "Travel");
  }
}

TEST_F(Bars, RecycleBinTakesStacksAndGivesThemBack) {
  openActiveFrame();
  CRecycleBinButton bin;
  ASSERT_TRUE(bin.Create(WS_CHILD | WS_VISIBLE, &bar(), ID_RECYCLE_BIN, 1, 1));
  bin.UpdateBitmaps();
  EXPECT_EQ(std::string(bin.title), "Recycle Bin");
  EXPECT_EQ(std::string(bin.tipText), "Drag & Drop here to remove the images from the desktop");
  BITMAP empty = {};
  ASSERT_TRUE(bin.upBitmap.GetBitmap(&empty));
  HBITMAP emptyPicture = static_cast<HBITMAP>(bin.upBitmap.GetSafeHandle());
  // A double click on the empty bin beeps and says so.
  bin.OnDoubleClick(0, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The recycle bin is empty");
  std::vector<CImageGroup*> s = addStacks(1);
  doc->SelectOnly(s[0]);
  bin.OnDropStack(s[0]);
  EXPECT_EQ(countText(), "No images");
  EXPECT_FALSE(doc->IsRecycleBinEmpty());
  bin.UpdateBitmaps();
  EXPECT_NE(static_cast<HBITMAP>(bin.upBitmap.GetSafeHandle()), emptyPicture);
  EXPECT_EQ(bin.disabledBitmap.GetSafeHandle(), nullptr);
  bin.OnDoubleClick(0, 0, 0);
  EXPECT_EQ(countText().substr(0, 10), "1 image(s)");
  EXPECT_TRUE(doc->IsRecycleBinEmpty());
}

// Dialogs a command opens in this thread: their captions, each cancelled.
std::vector<std::string> dialogsSeen;
BOOL CALLBACK findVisibleDialog(HWND window, LPARAM found) {
  char type[16] = "";
  GetClassNameA(window, type, sizeof type);
  if (!IsWindowVisible(window) || std::strcmp(type, "#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}
void CALLBACK cancelDialogs(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findVisibleDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  char caption[64] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  dialogsSeen.push_back(caption);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(Bars, StackWithALargePageDroppedOnFaxDoesNothing) {
  openActiveFrame();
  const std::string page = folder.file("page.bmp");
  writePage(page, 64, 48, RGB(255, 255, 255), RGB(0, 0, 0));
  CImageGroup* s = stack("Letter", 1, page.c_str());
  doc->desktop.AddTail(s);
  doc->UpdateAllViews(nullptr, kHintRelayout);
  doc->SelectOnly(s);
  dialogsSeen.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, cancelDialogs);
  // A page held reduced ("Direct Launch Only") cannot be faxed: no driver
  // dialog, no message.
  s->GetFirstPage()->large = 1;
  button(ID_FILE_FAX).OnDropStack(s);
  pump();
  EXPECT_TRUE(dialogsSeen.empty());
  EXPECT_TRUE(boxes.empty());
  // The same page held whole: the drop asks for the fax driver.
  s->GetFirstPage()->large = 0;
  button(ID_FILE_FAX).OnDropStack(s);
  KillTimer(nullptr, timer);
  EXPECT_EQ(dialogsSeen, std::vector<std::string>{"Fax"});
  EXPECT_TRUE(boxes.empty());
}

// What an open pop-up menu holds, read while it is shown; then it is closed.
struct OpenMenu {
  std::vector<ULONG_PTR> values;  // item values of owner-drawn items, 0 for plain ones
};
OpenMenu openMenu;
void CALLBACK readMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  openMenu.values.clear();
  if (HWND popup = FindWindowA("#32768", nullptr)) {
    auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_DATA;
      GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
      openMenu.values.push_back((info.fType & MFT_OWNERDRAW) ? info.dwItemData : 0);
    }
  }
  EndMenu();
}

TEST_F(Bars, ContextMenusOfStacksAndFoldersShowToolbarImagesAndTheBinsIsPlain) {
  openActiveFrame();
  std::vector<CImageGroup*> s = addStacks(1);
  SetTimer(nullptr, 0, 200, readMenu);
  item(0)->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 50));
  ASSERT_EQ(openMenu.values.size(), 16u);
  EXPECT_EQ(openMenu.values[0], static_cast<ULONG_PTR>(17 * 65536 + 0));   // Rotate Right
  EXPECT_EQ(openMenu.values[2], static_cast<ULONG_PTR>(1000 * 65536 + 2));  // Flip Horizontal
  EXPECT_EQ(openMenu.values[5], 0u);                                         // a separator
  // The folder tree's menu selects the folder under the point first.
  frame->SendMessage(WM_COMMAND, ID_SHOW_FOLDERS);
  CTreeCtrl& tree = bar().folderTree;
  HTREEITEM taxes = folderItem("Taxes");
  RECT itemArea = {};
  memcpy(&itemArea, &taxes, sizeof taxes);
  ASSERT_TRUE(tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemArea)));
  POINT onTaxes = {(itemArea.left + itemArea.right) / 2, (itemArea.top + itemArea.bottom) / 2};
  tree.ClientToScreen(&onTaxes);
  SetTimer(nullptr, 0, 200, readMenu);
  bar().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(onTaxes.x, onTaxes.y));
  EXPECT_EQ(tree.GetSelectedItem(), taxes);
  EXPECT_EQ(openMenu.values, (std::vector<ULONG_PTR>{1000 * 65536 + 0, 1000 * 65536 + 1, 8 * 65536 + 2}));
  // Outside the tree no menu opens.
  RECT treeArea;
  tree.GetWindowRect(&treeArea);
  openMenu.values.clear();
  bar().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar().m_hWnd),
                    MAKELPARAM(treeArea.left + 10, treeArea.bottom + 40));
  EXPECT_TRUE(openMenu.values.empty());
  KillTimer(nullptr, 0);
  // The recycle bin's own menu stays plain.
  CRecycleBinButton bin;
  ASSERT_TRUE(bin.Create(WS_CHILD | WS_VISIBLE, &bar(), ID_RECYCLE_BIN, 1, 1));
  SetTimer(nullptr, 0, 200, readMenu);
  bin.OnRightClick(0, onTaxes.x, onTaxes.y);
  EXPECT_EQ(openMenu.values, (std::vector<ULONG_PTR>{0, 0, 0}));
}

TEST_F(Bars, ScreenshotsOfButtonAndFolderModes) {
  HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
  ASSERT_NE(back, nullptr);
  app.background.Attach(back);
  openActiveFrame();
  addStacks(4);
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-bars-buttons.bmp")));
  frame->SendMessage(WM_COMMAND, ID_SHOW_FOLDERS);
  bar().folderTree.SelectItem(folderItem("Home"));
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-bars-folders.bmp")));
}

// The application bar over a profile of links whose program is this test.
class AppBar : public Bars {
 protected:
  void SetUp() override {
    Bars::SetUp();
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    program = self;
  }
  void addLink(const std::string& name, int folder, int format = -1) {
    app.WriteProfileInt("Applications", name.c_str(), 1);
    app.WriteProfileString(name.c_str(), "Executable", program.c_str());
    app.WriteProfileInt(name.c_str(), "Folder", folder);
    if (format != -1) app.WriteProfileInt(name.c_str(), "FormatID", format);
  }
  CApplicationBar& appBar() { return frame->applicationBar; }
  std::string program;
};

TEST_F(AppBar, TabsOfLinksAlongTheBottomScrolledByTheArrows) {
  for (int i = 1; i <= 10; ++i) addLink("Image " + std::to_string(i), 1);
  addLink("Writer", 2, 1003);
  addLink("Odd", 0);
  addLink("Negative", -5);
  app.WriteProfileInt("Applications", "Gone", 1);
  app.WriteProfileString("Gone", "Executable", folder.file("gone.exe").c_str());
  app.WriteProfileInt("Gone", "Folder", 1);
  openActiveFrame();
  CApplicationBar& bar = appBar();
  EXPECT_EQ(bar.GetDlgCtrlID(), 59646);
  RECT client, area, tabArea;
  frame->GetClientRect(&client);
  bar.GetWindowRect(&area);
  frame->ScreenToClient(&area);
  bar.tabs.GetWindowRect(&tabArea);
  EXPECT_EQ(area.bottom, client.bottom - (frame->statusBar.IsWindowVisible() ? [&] {
    RECT status;
    frame->statusBar.GetWindowRect(&status);
    return static_cast<int>(status.bottom - status.top);
  }() : 0));
  EXPECT_EQ(area.bottom - area.top, (tabArea.bottom - tabArea.top) + 20);
  char text[64] = "";
  TCITEMA tab = {TCIF_TEXT, 0, 0, text, sizeof text, 0, 0};
  const char* names[] = {"Image Applications", "Text Applications", "Advanced Applications"};
  for (int i = 0; i < 3; ++i) {
    bar.tabs.SendMessage(TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&tab));
    EXPECT_STREQ(text, names[i]);
  }
  EXPECT_EQ(bar.folders[0]->GetLinkCount(), 10);
  EXPECT_EQ(bar.folders[1]->GetLinkCount(), 1);
  EXPECT_EQ(bar.folders[2]->GetLinkCount(), 2);
  // A program that cannot be found is switched off for good.
  EXPECT_EQ(app.GetProfileInt("Applications", "Gone", 1), 0u);
  // The texts a link gets without its own.
  const CDropTarget* writer = bar.folders[1]->GetLink(0);
  EXPECT_EQ(std::string(writer->tipText),
            "Drag & Drop here to process the images with " + std::string(GetAppDisplayName(program.c_str())) +
                " in jpg format");
  EXPECT_EQ(std::string(writer->title), std::string(GetAppDisplayName(program.c_str())));
  EXPECT_EQ(std::string(bar.folders[2]->GetLink(0)->tipText),
            "Drag & Drop here to process the images with " + std::string(GetAppDisplayName(program.c_str())));
  // Seven slots: RIGHT enabled, LEFT greyed; three steps right show links 4 to 10.
  EXPECT_EQ(bar.tabs.slotCount, 7);
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(bar.scrollRight.IsWindowEnabled());
  EXPECT_FALSE(bar.scrollLeft.IsWindowEnabled());
  EXPECT_EQ(bar.scrollLeft.state, 3);
  for (int i = 0; i < 3; ++i) {
    // Through the arrow as a click would: the bar's own enable test first.
    const POINT right = centreOf(bar.scrollRight, bar);
    bar.SendMessage(WM_LBUTTONUP, 0, [&] {
      POINT p = right;
      bar.ScreenToClient(&p);
      return MAKELPARAM(p.x, p.y);
    }());
    frame->OnIdleUpdateCmdUI();
  }
  EXPECT_EQ(bar.firstVisible, 3);
  EXPECT_FALSE(bar.scrollRight.IsWindowEnabled());
  EXPECT_TRUE(bar.scrollLeft.IsWindowEnabled());
  bar.SendMessage(WM_COMMAND, ID_SCROLL_RIGHT);
  EXPECT_EQ(bar.firstVisible, 3);
  bar.tabs.UpdateWindow();
  POINT slot0 = {SlotRect(0).left + 5, SlotRect(0).top + 5};
  bar.tabs.ClientToScreen(&slot0);
  EXPECT_EQ(bar.HitTest(slot0.x, slot0.y), bar.folders[0]->GetLink(3));
  POINT slot6 = {SlotRect(6).left + 5, SlotRect(6).top + 5};
  bar.tabs.ClientToScreen(&slot6);
  EXPECT_EQ(bar.HitTest(slot6.x, slot6.y), bar.folders[0]->GetLink(9));
  // A tab change shows the first link and is kept at once.
  bar.tabs.SetCurSel(1);
  NMHDR change = {bar.tabs.m_hWnd, kAppBarTabsId, static_cast<UINT>(TCN_SELCHANGE)};
  bar.SendMessage(WM_NOTIFY, kAppBarTabsId, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(bar.currentTab, 1);
  EXPECT_EQ(bar.firstVisible, 0);
  EXPECT_EQ(app.GetProfileInt("MainFrame", "DropTab", 0), 1u);
  EXPECT_EQ(bar.HitTest(slot0.x, slot0.y), bar.folders[1]->GetLink(0));
  EXPECT_EQ(bar.HitTest(slot6.x, slot6.y), nullptr);
  // The next start shows that tab; a tab that does not exist starts on the first.
  frame->DestroyWindow();
  frame = nullptr;
  doc = std::make_unique<CKivDoc>();
  openActiveFrame();
  EXPECT_EQ(appBar().currentTab, 1);
  EXPECT_EQ(appBar().tabs.GetCurSel(), 1);
  frame->DestroyWindow();
  frame = nullptr;
  app.WriteProfileInt("MainFrame", "DropTab", 7);
  doc = std::make_unique<CKivDoc>();
  openActiveFrame();
  EXPECT_EQ(appBar().currentTab, 0);
}

TEST_F(AppBar, SlotsFollowTheWidthTheFilmLeaves) {
  openActiveFrame();
  CAppBarTabCtrl& tabs = appBar().tabs;
  BITMAP film = {};
  ASSERT_TRUE(tabs.film.GetBitmap(&film));
  tabs.SetMaxWidth(film.bmWidth - 60);
  EXPECT_EQ(tabs.slotCount, 5);
  RECT r;
  tabs.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, film.bmWidth - 2 * 53 + 4);
  EXPECT_EQ(r.bottom - r.top, film.bmHeight + 22);
  tabs.SetMaxWidth(20);
  EXPECT_LE(tabs.slotCount, 0);
  POINT inside = {SlotRect(0).left + 5, SlotRect(0).top + 5};
  tabs.ClientToScreen(&inside);
  EXPECT_EQ(appBar().HitTest(inside.x, inside.y), nullptr);
  tabs.RedrawWindow();
  // Narrowing the frame takes slots away; the right arrow follows the last one.
  frame->SetWindowPos(nullptr, 0, 0, 500, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT bar;
  appBar().GetClientRect(&bar);
  RECT bin;
  appBar().recycleButton.GetWindowRect(&bin);
  EXPECT_LT(tabs.slotCount, 7);
  EXPECT_EQ(appBar().scrollRight.rect.left, 53 * tabs.slotCount + 51);
  EXPECT_EQ(appBar().recycleButton.rect.left, bar.right - (bin.right - bin.left) - 10);
  // The arrows' corners show the film they lie on, wherever the right one
  // has moved: no frame of another colour around them.
  appBar().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, tabs.film.GetSafeHandle());
  HDC screen = GetDC(nullptr);
  const struct {
    CDropButton& arrow;
    int filmX;
  } arrows[] = {{appBar().scrollLeft, 6}, {appBar().scrollRight, 410}};
  for (const auto& a : arrows) {
    for (const POINT corner : {POINT{0, 0}, POINT{19, 49}}) {
      POINT at = {a.arrow.rect.left + corner.x, a.arrow.rect.top + corner.y};
      appBar().ClientToScreen(&at);
      EXPECT_EQ(GetPixel(screen, at.x, at.y), GetPixel(memory, a.filmX + corner.x, 6 + corner.y))
          << "arrow at " << a.arrow.rect.left << ", corner " << corner.x;
    }
  }
  ReleaseDC(nullptr, screen);
  SelectObject(memory, old);
  DeleteDC(memory);
}

TEST_F(AppBar, DraggedStackHighlightsSlotsAndTheBinTakesIt) {
  for (int i = 1; i <= 3; ++i) addLink("Image " + std::to_string(i), 1);
  HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
  ASSERT_NE(back, nullptr);
  app.background.Attach(back);
  openActiveFrame();
  std::vector<CImageGroup*> s = addStacks(3);
  CApplicationBar& bar = appBar();
  bar.tabs.UpdateWindow();
  CDropTarget* second = bar.folders[0]->GetLink(1);
  ASSERT_NE(second, nullptr);
  bar.SetHoverTarget(second);
  pump();
  HDC screen = GetDC(nullptr);
  POINT corner = {second->rect.left + 1, second->rect.top + 1};
  bar.ClientToScreen(&corner);
  EXPECT_EQ(GetPixel(screen, corner.x, corner.y), RGB(255, 255, 0));
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(bar.tip.IsWindowVisible());
  EXPECT_EQ(std::string(bar.tip.text), std::string(second->tipText));
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  bar.SetHoverTarget(nullptr);
  bar.SetHoverTarget(second);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-application-bar.bmp")));
  // The arrows take no stacks; over the bin the bin looks pressed.
  bar.SetHoverTarget(&bar.scrollLeft);
  EXPECT_EQ(bar.hoverTarget, nullptr);
  EXPECT_FALSE(bar.tip.IsWindowVisible());
  const POINT binCentre = centreOf(bar.recycleButton, bar);
  EXPECT_EQ(bar.HitTest(binCentre.x, binCentre.y), static_cast<CDropTarget*>(&bar.recycleButton));
  // A stack dragged onto the bin leaves the desktop; the bin shows it holds something.
  HBITMAP emptyPicture = static_cast<HBITMAP>(bar.recycleButton.upBitmap.GetSafeHandle());
  item(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  POINT inFrame = binCentre;
  frame->ScreenToClient(&inFrame);
  frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inFrame.x, inFrame.y));
  EXPECT_EQ(bar.recycleButton.state, 1);
  frame->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inFrame.x, inFrame.y));
  EXPECT_EQ(doc->desktop.GetCount(), 2);
  EXPECT_EQ(bar.recycleButton.state, 0);
  EXPECT_NE(static_cast<HBITMAP>(bar.recycleButton.upBitmap.GetSafeHandle()), emptyPicture);
  // A double click on the bin brings it back.
  POINT binInBar = binCentre;
  bar.ScreenToClient(&binInBar);
  bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(binInBar.x, binInBar.y));
  EXPECT_EQ(doc->desktop.GetCount(), 3);
  // The frame's own toggle of the bar.
  frame->SendMessage(WM_COMMAND, ID_TOGGLE_APPBAR);
  EXPECT_FALSE(bar.IsWindowVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_APPBAR);
  EXPECT_TRUE(bar.IsWindowVisible());
}

int selectedCount(CKivDoc& doc) {
  int count = 0;
  for (POSITION pos = doc.desktop.GetHeadPosition(); pos;)
    if (static_cast<CImageGroup*>(doc.desktop.GetNext(pos))->selectionOrder) ++count;
  return count;
}

void pressControlA() {
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

// The pointer rests on a target until its balloon shows; the keyboard's
// shortcuts still reach the main window.
TEST_F(AppBar, ShortcutsWorkWhileTheBalloonOfTheBinOrADropButtonShows) {
  // The program's own loop: the frame translates its shortcuts.
  const auto runUntil = [this](auto done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (!done()) {
      if (GetTickCount() - start > timeoutMs) return false;
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      } else if (!app.PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    return true;
  };
  openActiveFrame();
  addStacks(3);
  CApplicationBar& binBar = appBar();
  struct Case {
    CTipBar* bar;
    CDropButton* target;
  } cases[] = {{&binBar, &binBar.recycleButton}, {&binBar, &binBar.recycleButton},
               {&bar(), &button(ID_SHOW_FOLDERS)}};
  for (const Case& c : cases) {
    doc->DeselectAll();
    ASSERT_EQ(selectedCount(*doc), 0);
    ::SetForegroundWindow(frame->m_hWnd);
    view->SetFocus();
    pump();
    const POINT at = centreOf(*c.target, *c.bar);
    SetCursorPos(at.x - 1, at.y);
    SetCursorPos(at.x, at.y);
    ASSERT_TRUE(pumpUntil([&] { return c.bar->tip.IsWindowVisible() != FALSE; }, 3000)) << c.target->commandId;
    pressControlA();
    EXPECT_TRUE(runUntil([&] { return selectedCount(*doc) == 3; }, 2000)) << c.target->commandId;
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    EXPECT_EQ(::GetForegroundWindow(), frame->m_hWnd);
    if (c.target == &binBar.recycleButton) {
      // The selected stacks and the balloon over the bin.
      frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      pumpUntil([] { return false; }, 200);
      RECT tipArea, frameArea, area;
      c.bar->tip.GetWindowRect(&tipArea);
      frame->GetWindowRect(&frameArea);
      UnionRect(&area, &tipArea, &frameArea);
      EXPECT_TRUE(saveScreenArea(area, screenshotPath("kiv-bin-balloon-after-select-all.bmp")));
    }
    // A click on the balloon leaves the frame active too.
    RECT balloon;
    c.bar->tip.GetWindowRect(&balloon);
    SetCursorPos((balloon.left + balloon.right) / 2, balloon.top + 30);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    runUntil([] { return false; }, 200);
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    // The pointer leaves: the balloon goes.
    RECT frameArea;
    frame->GetWindowRect(&frameArea);
    SetCursorPos((frameArea.left + frameArea.right) / 2, (frameArea.top + frameArea.bottom) / 2);
    EXPECT_TRUE(pumpUntil([&] { return !c.bar->tip.IsWindowVisible(); }, 3000));
    pumpUntil([] { return false; }, 600);
  }
}

}  // namespace
