// Details of the main window in the test's process: File Exit, the key
// column of the icon menus, the selection numbers on the stacks, the
// balloon tips' text and place, and the toolbar's reach.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppLinkIds.h"
#include "BarsFixture.h"
#include "IconMenu.h"
#include "RecycleBinButton.h"
#include "ScreenShot.h"
#include "Tip.h"
#include "TipBar.h"

namespace {

// A 32-bit picture to draw into and read back.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill) : width(width), height(height) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const {
    GdiFlush();
    const DWORD p = bits[y * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  const int width, height;
  HDC dc;

 private:
  HBITMAP bitmap;
  HGDIOBJ old;
  DWORD* bits = nullptr;
};

class FrameDetails : public BarsFrame {
 protected:
  void TearDown() override {
    // The frame goes before the resources it was made from.
    closeFrame();
    AfxSetResourceHandle(nullptr);
    if (german) FreeLibrary(german);
    BarsFrame::TearDown();
  }
  // The program's German menus, dialogs and strings, as KIV.INI's LocalUI gives them.
  void useGerman() {
    german = LoadLibraryA("C:\\Tessory\\KivLocal.dll");
    ASSERT_NE(german, nullptr);
    AfxSetResourceHandle(german);
  }

  HINSTANCE german = nullptr;
};

TEST_F(FrameDetails, FileExitIsOfferedAndClosesTheFrameAsItsCloseBoxDoes) {
  openFrame();
  HMENU file = ::GetSubMenu(frame->GetMenu()->m_hMenu, 0);
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_FALSE(::GetMenuState(file, ID_APP_EXIT_CMD, MF_BYCOMMAND) & MF_GRAYED);
  // The close box's road: the frame writes its keys and goes.
  app.WriteProfileInt("MainFrame", "ViewFolders", 7);
  HWND window = frame->m_hWnd;
  frame->SendMessage(WM_COMMAND, ID_APP_EXIT_CMD);
  EXPECT_FALSE(IsWindow(window));
  if (!IsWindow(window)) frame = nullptr;
  EXPECT_EQ(app.GetProfileInt("MainFrame", "ViewFolders", -1), 0u);
}

// Where a drawn menu item has ink: columns whose pixels differ from the menu.
std::vector<bool> inkColumns(const Canvas& c, int from) {
  const COLORREF menu = GetSysColor(COLOR_MENU);
  std::vector<bool> ink(c.width, false);
  for (int x = from; x < c.width; ++x)
    for (int y = 0; y < c.height && !ink[x]; ++y) ink[x] = c.at(x, y) != menu;
  return ink;
}

TEST_F(FrameDetails, MenuKeysStandRightAlignedInOneColumnInEitherLanguage) {
  useGerman();
  for (HINSTANCE module : {GetModuleHandleA(nullptr), german}) {
    const char* language = module == german ? "German" : "English";
    HMENU menuBar = LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(menuBar, nullptr);
    CIconMenu edit;
    ASSERT_TRUE(edit.Attach(::GetSubMenu(menuBar, 1)));
    edit.LoadFromResource(IDR_MAINFRAME);
    ASSERT_NE(edit.texts, nullptr);
    // The pop-up is as wide as its widest item.
    struct Item {
      UINT id;
      ULONG_PTR value;
      MEASUREITEMSTRUCT size;
    };
    std::vector<Item> keyed;
    UINT width = 0;
    for (int p = 0; p < static_cast<int>(edit.GetMenuItemCount()); ++p) {
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
      ASSERT_TRUE(GetMenuItemInfoA(edit.m_hMenu, p, TRUE, &info));
      if (!(info.fType & MFT_OWNERDRAW)) continue;
      MEASUREITEMSTRUCT size = {ODT_MENU, 0, info.wID, 0, 0, info.dwItemData};
      edit.MeasureItem(&size);
      width = std::max(width, size.itemWidth);
      if ((*edit.texts)[p].Find('\t') >= 0) keyed.push_back({info.wID, info.dwItemData, size});
    }
    ASSERT_GE(keyed.size(), 6u) << language;
    std::vector<int> keyRights;
    for (const Item& item : keyed) {
      Canvas c(static_cast<int>(width), static_cast<int>(item.size.itemHeight), GetSysColor(COLOR_MENU));
      DRAWITEMSTRUCT draw = {ODT_MENU, 0, item.id, ODA_DRAWENTIRE, 0, reinterpret_cast<HWND>(edit.m_hMenu), c.dc,
                             RECT{0, 0, c.width, c.height}, item.value};
      edit.DrawItem(&draw);
      const std::vector<bool> ink = inkColumns(c, edit.imageWidth + 4);
      const int keyRight = static_cast<int>(std::find(ink.rbegin(), ink.rend(), true).base() - ink.begin()) - 1;
      ASSERT_GT(keyRight, 0) << language << " " << item.id;
      keyRights.push_back(keyRight);
      // Label and key stand apart: a blank stretch wider than any space in them.
      int blank = 0, widest = 0;
      for (int x = edit.imageWidth + 4; x < keyRight; ++x) {
        blank = ink[x] ? 0 : blank + 1;
        widest = std::max(widest, blank);
      }
      EXPECT_GE(widest, 10) << language << " " << item.id;
    }
    // Right-aligned in one column near the menu's right edge.
    const auto [least, most] = std::minmax_element(keyRights.begin(), keyRights.end());
    EXPECT_LE(*most - *least, 2) << language;
    EXPECT_GE(*least, static_cast<int>(width) - 16) << language;
    edit.Detach();
    DestroyMenu(menuBar);
  }
}

// The pop-up open on the screen, read while its menu loop runs: its place,
// its items' places and its pixels; then it is shot and closed.
struct OpenMenu {
  HMENU menu = nullptr;
  RECT window = {};
  std::vector<RECT> items;
  std::unique_ptr<Canvas> pixels;
};
OpenMenu openMenu;

void CALLBACK readOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND popup = FindWindowA("#32768", nullptr);
  if (popup && GetWindowRect(popup, &openMenu.window)) {
    for (int i = 0; i < GetMenuItemCount(openMenu.menu); ++i) {
      RECT item = {};
      GetMenuItemRect(nullptr, openMenu.menu, i, &item);
      openMenu.items.push_back(item);
    }
    const RECT& r = openMenu.window;
    openMenu.pixels = std::make_unique<Canvas>(r.right - r.left, r.bottom - r.top, RGB(0, 0, 0));
    HDC screen = GetDC(nullptr);
    BitBlt(openMenu.pixels->dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    saveWindowShot(popup, menuShotPath);
  }
  EndMenu();
}

// The Edit menu as the user opens it: every item of the language's menu
// inside the pop-up and drawn, and the keys right-aligned in one column.
TEST_F(FrameDetails, OpenEditMenuShowsEveryItemWithItsKeysInOneColumnInEitherLanguage) {
  for (const char* shot : {"kiv-edit-menu.bmp", "kiv-edit-menu-german.bmp"}) {
    const bool inGerman = std::string(shot).find("german") != std::string::npos;
    if (inGerman) useGerman();
    doc = std::make_unique<CKivDoc>();
    openActiveFrame();
    std::vector<CImageGroup*> s = addStacks(2);
    doc->SelectOnly(s[0]);
    // The labels are the language's own.
    HMENU resource = LoadMenuA(inGerman ? german : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    const CIconMenu& edit = frame->iconMenus[1];
    ASSERT_NE(edit.texts, nullptr) << shot;
    const int count = GetMenuItemCount(::GetSubMenu(resource, 1));
    ASSERT_EQ(edit.texts->GetSize(), count) << shot;
    for (int p = 0; p < count; ++p) {
      char label[128] = "";
      GetMenuStringA(::GetSubMenu(resource, 1), p, label, sizeof label, MF_BYPOSITION);
      EXPECT_STREQ(static_cast<const char*>((*edit.texts)[p]), label) << shot;
    }
    DestroyMenu(resource);

    openMenu = OpenMenu();
    openMenu.menu = edit.m_hMenu;
    menuShotPath = screenshotPath(shot);
    DeleteFileA(menuShotPath.c_str());
    SetTimer(nullptr, 0, 300, readOpenMenu);
    RECT r;
    frame->GetWindowRect(&r);
    ::TrackPopupMenu(edit.m_hMenu, TPM_LEFTALIGN, r.left + 40, r.top + 60, 0, frame->m_hWnd, nullptr);
    EXPECT_NE(GetFileAttributesA(menuShotPath.c_str()), INVALID_FILE_ATTRIBUTES) << shot;
    ASSERT_TRUE(openMenu.pixels) << shot;
    ASSERT_EQ(static_cast<int>(openMenu.items.size()), count) << shot;
    const RECT& window = openMenu.window;
    const COLORREF menuColour = GetSysColor(COLOR_MENU);
    std::vector<int> keyRights;
    for (int p = 0; p < count; ++p) {
      const RECT& item = openMenu.items[p];
      const std::string label = static_cast<const char*>((*edit.texts)[p]);
      if (label.empty()) continue;  // a separator
      EXPECT_TRUE(item.left >= window.left && item.right <= window.right && item.top >= window.top &&
                  item.bottom <= window.bottom)
          << shot << " " << label;
      // The rightmost ink in the item's row, its label's when it has no key.
      int firstInk = -1, lastInk = -1;
      for (int x = item.left - window.left; x < item.right - window.left; ++x)
        for (int y = item.top - window.top; y < item.bottom - window.top; ++y)
          if (openMenu.pixels->at(x, y) != menuColour) {
            if (firstInk < 0) firstInk = x;
            lastInk = x;
            break;
          }
      EXPECT_GE(firstInk, 0) << shot << " " << label << ": nothing drawn";
      if (label.find('\t') != std::string::npos) keyRights.push_back(lastInk);
    }
    ASSERT_GE(keyRights.size(), 6u) << shot;
    const auto [least, most] = std::minmax_element(keyRights.begin(), keyRights.end());
    EXPECT_LE(*most - *least, 2) << shot;
    EXPECT_GE(*least, static_cast<int>(window.right - window.left) - 24) << shot;
    closeFrame();
  }
  openMenu = OpenMenu();
}

// The German text of one of the program's strings, a program's name in place of %1.
std::string germanString(HINSTANCE german, UINT id, const char* program = "Microsoft Photo Editor") {
  char text[512] = "";
  LoadStringA(german, id, text, sizeof text);
  std::string out = text;
  const size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, program);
  return out;
}

// The screen under a window, read into a canvas.
void readScreen(HWND window, Canvas& c) {
  RECT r;
  GetWindowRect(window, &r);
  HDC screen = GetDC(nullptr);
  BitBlt(c.dc, 0, 0, c.width, c.height, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

// Rows of dark text in the balloon's text columns, as runs [first, last].
std::vector<std::pair<int, int>> textLines(const Canvas& c) {
  std::vector<std::pair<int, int>> lines;
  for (int y = 0; y < c.height; ++y) {
    bool dark = false;
    for (int x = 9; x < 155 && !dark; ++x) {
      const COLORREF p = c.at(x, y);
      dark = GetRValue(p) < 90 && GetGValue(p) < 90 && GetBValue(p) < 90;
    }
    if (!dark) continue;
    if (!lines.empty() && lines.back().second >= y - 1) {
      lines.back().second = y;
    } else {
      lines.push_back({y, y});
    }
  }
  return lines;
}

TEST_F(FrameDetails, BalloonShowsEveryLineOfALongTip) {
  useGerman();
  openActiveFrame();
  CTip& tip = bar().tip;
  const struct {
    std::string text;
    const char* shot;
  } cases[] = {{germanString(german, IDS_DROP_HINT), "kiv-tip-long-german.bmp"},
               {germanString(german, IDS_RECYCLE_BIN_TIP), "kiv-tip-bin-german.bmp"},
               {"Sends a fax of the selected images", "kiv-tip-short.bmp"}};
  for (const auto& c : cases) {
    tip.Show(c.text.c_str(), 600, 400);
    pump();
    Canvas shown(kBalloonWidth, kBalloonHeight, RGB(255, 255, 255));
    readScreen(tip.m_hWnd, shown);
    // The balloon's outline lies above row 2 and below row 57; the text between.
    std::vector<std::pair<int, int>> lines;
    for (const auto& line : textLines(shown))
      if (line.first > 2 && line.second < 57) lines.push_back(line);
    ASSERT_FALSE(lines.empty()) << c.text;
    // Drawing stops at the box's lower edge (row 55): the last line ends above it.
    EXPECT_LT(lines.back().second, 54) << c.text;
    EXPECT_GE(lines.front().first, 7) << c.text;
    RECT r;
    tip.GetWindowRect(&r);
    saveScreenArea(RECT{r.left - 10, r.top - 10, r.right + 10, r.bottom + 10}, screenshotPath(c.shot));
  }
  // A tip that fits keeps the full size: two lines of 12-pixel text.
  Canvas shown(kBalloonWidth, kBalloonHeight, RGB(255, 255, 255));
  readScreen(tip.m_hWnd, shown);
  std::vector<std::pair<int, int>> lines;
  for (const auto& line : textLines(shown))
    if (line.first > 2 && line.second < 57) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GE(lines[1].first - lines[0].first, 13);
  tip.Hide();
}

TEST_F(FrameDetails, BalloonsStayOnTheScreenAtItsEdges) {
  // The frame at the screen's left edge: the command bar's balloons open
  // with their tail at the right, which would put them past that edge.
  openActiveFrame(0, 20);
  CDropButton& fax = bar().buttons[5];
  POINT at = {(fax.rect.left + fax.rect.right) / 2, fax.rect.top + 10};
  bar().ClientToScreen(&at);
  SetCursorPos(at.x, at.y);
  bar().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  bar().SendMessage(WM_TIMER, kTipDelayTimer);
  ASSERT_TRUE(bar().tip.IsWindowVisible());
  RECT r;
  bar().tip.GetWindowRect(&r);
  EXPECT_GE(r.left, 0);
  // Still pointing at the button: the tail at the left, over the point.
  EXPECT_EQ(r.left, at.x - 10);
  EXPECT_EQ(r.top, at.y - kBalloonHeight);
  pumpUntil([] { return false; }, 200);
  saveScreenArea(RECT{0, r.top - 10, r.right + 60, r.bottom + 40}, screenshotPath("kiv-tip-left-edge.bmp"));
  // Right at the right edge the balloon is pushed back onto the screen.
  const int screenRight = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  frame->applicationBar.tip.Show("Right", screenRight - 5, 500);
  frame->applicationBar.tip.GetWindowRect(&r);
  EXPECT_EQ(r.right, screenRight);
  // And at the top the balloon comes down onto the screen.
  frame->applicationBar.tip.Show("Top", 400, 30);
  frame->applicationBar.tip.GetWindowRect(&r);
  EXPECT_GE(r.top, 0);
  frame->applicationBar.tip.Hide();
  bar().tip.Hide();
}

// The selection number of a stack of a multiple selection: a digit in
// pure red, whole inside the badge's border (rows 1 to 6 of the cell).
TEST_F(FrameDetails, SelectionNumbersShowWholeOnTheirStacks) {
  openFrame();
  std::vector<CImageGroup*> s = addStacks(3);
  doc->SelectOnly(s[0]);
  doc->AddToSelection(s[1]);
  doc->AddToSelection(s[2]);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(s[i]->selectionOrder, i + 1);
    RECT cell;
    item(i)->GetClientRect(&cell);
    Canvas c(cell.right, cell.bottom, RGB(255, 255, 255));
    s[i]->DrawThumbnail(c.dc, cell, FALSE);
    const int centre = cell.right / 2;
    int rows = 0, first = -1, last = -1;
    for (int y = 0; y < 8; ++y) {
      bool red = false;
      for (int x = centre - 12; x < centre + 12 && !red; ++x) {
        const COLORREF p = c.at(x, y);
        red = GetRValue(p) > 200 && GetGValue(p) < 60 && GetBValue(p) < 60;
      }
      if (!red) continue;
      ++rows;
      if (first < 0) first = y;
      last = y;
    }
    EXPECT_GE(rows, 5) << i + 1;
    EXPECT_EQ(last - first + 1, rows) << i + 1;
    EXPECT_GE(first, 1) << i + 1;
    EXPECT_LE(last, 6) << i + 1;
  }
  ::SetWindowPos(frame->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pumpUntil([] { return false; }, 200);
  RECT area;
  view->GetWindowRect(&area);
  area.bottom = area.top + 160;
  area.right = area.left + 420;
  saveScreenArea(area, screenshotPath("kiv-selection-numbers.bmp"));
}

// At the size the frame takes for its desktop picture, the toolbar spans
// the frame above the command bar and every one of its buttons lies inside.
TEST_F(FrameDetails, EveryToolbarButtonCanBeReachedAtTheDefaultSize) {
  HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
  ASSERT_NE(back, nullptr);
  app.background.Attach(back);
  openFrame();
  RECT client, toolbar, command;
  frame->GetClientRect(&client);
  frame->toolBar.GetWindowRect(&toolbar);
  frame->ScreenToClient(&toolbar);
  bar().GetWindowRect(&command);
  frame->ScreenToClient(&command);
  EXPECT_EQ(toolbar.left, client.left);
  EXPECT_EQ(toolbar.right, client.right);
  EXPECT_EQ(command.top, toolbar.bottom);
  RECT last;
  frame->toolBar.GetItemRect(frame->toolBar.GetCount() - 1, &last);
  EXPECT_LE(toolbar.left + last.right, client.right);
  ::SetWindowPos(frame->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-frame-default-size.bmp")));
}

// Dragged to the smallest size it allows, the frame still shows every drop
// button of the command bar and every toolbar button where a click finds it.
TEST_F(FrameDetails, SmallestFrameKeepsEveryButtonWithinReach) {
  HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
  ASSERT_NE(back, nullptr);
  app.background.Attach(back);
  openActiveFrame(0, 0, 900, 700);
  RECT smallest;
  frame->GetWindowRect(&smallest);
  smallest.right = smallest.left + 100;
  smallest.bottom = smallest.top + 100;
  frame->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&smallest));
  ASSERT_GE(smallest.right - smallest.left, 610);
  ASSERT_GE(smallest.bottom - smallest.top, 400);
  frame->SetWindowPos(nullptr, smallest.left, smallest.top, smallest.right - smallest.left,
                      smallest.bottom - smallest.top, SWP_NOZORDER | SWP_NOACTIVATE);
  frame->RecalcLayout();
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 200);
  RECT shown;
  frame->GetWindowRect(&shown);
  EXPECT_EQ(shown.right - shown.left, smallest.right - smallest.left);
  EXPECT_EQ(shown.bottom - shown.top, smallest.bottom - smallest.top);
  // A button is within reach when its centre and each corner (3 pixels in)
  // find it, not a bar lying over it or what is outside the frame.
  auto spots = [](HWND parent, RECT r) {
    std::vector<POINT> out = {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {r.left + 3, r.top + 3},
                              {r.right - 4, r.top + 3}, {r.left + 3, r.bottom - 4}, {r.right - 4, r.bottom - 4}};
    for (POINT& p : out) ::ClientToScreen(parent, &p);
    return out;
  };
  struct Target {
    std::string name;
    std::vector<POINT> at;
    HWND expected;
  };
  std::vector<Target> targets;
  for (int i = 0; i < 6; ++i) {
    RECT r;
    bar().buttons[i].GetWindowRect(&r);
    bar().ScreenToClient(&r);
    targets.push_back({"drop button " + std::to_string(i), spots(bar().m_hWnd, r), bar().buttons[i].m_hWnd});
  }
  for (int i = 0; i < frame->toolBar.GetCount(); ++i) {
    if (frame->toolBar.GetItemID(i) == ID_SEPARATOR) continue;
    RECT r;
    frame->toolBar.GetItemRect(i, &r);
    targets.push_back({"toolbar button " + std::to_string(frame->toolBar.GetItemID(i)),
                       spots(frame->toolBar.m_hWnd, r), frame->toolBar.m_hWnd});
  }
  for (const Target& t : targets)
    for (POINT p : t.at) EXPECT_EQ(::WindowFromPoint(p), t.expected) << t.name << " at " << p.x << "," << p.y;
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-frame-smallest.bmp")));
}

}  // namespace
