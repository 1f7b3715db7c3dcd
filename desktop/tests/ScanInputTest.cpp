// The user's keys, clicks and menus while a scan runs, with the real main
// window, the package's scanner dialog and real input: keys go where they
// are typed, and a question of the scan keeps the main window locked under
// it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "DesktopScanFixture.h"
#include "DesktopScanSupport.h"
#include "DesktopItemWnd.h"
#include "ImageGroup.h"
#include "KivDoc.h"
#include "KivView.h"
#include "MainFrame.h"
#include "TestImages.h"

namespace {

// A sheet of one paper colour in the feeder.
void loadPaper(BYTE r, BYTE g, BYTE b) { ASSERT_TRUE(loadTestSheet(8.5, 2.5, r, g, b)) << KestLastError(); }

// What the desktop's shortcuts change: the stacks with their pages and
// selection, the recycle bin, the clipboard.
struct DeskState {
  std::vector<std::string> stacks;
  INT_PTR binned = 0;
  DWORD clipboard = 0;
  bool operator==(const DeskState& other) const {
    return stacks == other.stacks && binned == other.binned && clipboard == other.clipboard;
  }
};

void PrintTo(const DeskState& state, std::ostream* out) {
  *out << testing::PrintToString(state.stacks) << ", " << state.binned << " in the bin, clipboard "
       << state.clipboard;
}

// The middle of the main window's File item on its menu bar, on the screen.
POINT fileMenuPoint(HWND frame) {
  RECT item = {};
  GetMenuItemRect(frame, GetMenu(frame), 0, &item);
  return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

class ScanInput : public DesktopScanFixture {
 protected:
  // Two stacks on the desktop.
  void putStacks() {
    for (const char* name : {"One", "Two"}) {
      const std::string path = folder.file(std::string(name) + ".bmp");
      writeImage(path, 40, 30, IMAGE_FORMAT_BMP);
      ASSERT_TRUE(doc->ImportImageFile(path.c_str(), name, 0));
    }
  }
  DeskState deskState() const {
    DeskState state;
    for (POSITION pos = doc->desktop.GetHeadPosition(); pos;) {
      auto* stack = static_cast<CImageGroup*>(doc->desktop.GetNext(pos));
      state.stacks.push_back(std::string(stack->title) + ", " + std::to_string(stack->GetPageCount()) +
                             " page(s), selection " + std::to_string(stack->selectionOrder));
    }
    state.binned = doc->recycleBin.GetCount();
    state.clipboard = GetClipboardSequenceNumber();
    return state;
  }
  // The user puts the keyboard on a window, as by a click on it.
  static void workIn(HWND window) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
};

// The main window's shortcuts, as the user types them.
struct Shortcut {
  const char* name;
  WORD key;
  std::vector<WORD> held;
};
const Shortcut kShortcuts[] = {
    {"Ctrl+A", 'A', {VK_CONTROL}}, {"Delete", VK_DELETE, {}},           {"Ctrl+F", 'F', {VK_CONTROL}},
    {"Ctrl+S", 'S', {VK_CONTROL}}, {"Ctrl+U", 'U', {VK_CONTROL}},       {"Ctrl+C", 'C', {VK_CONTROL}},
    {"Ctrl+T", 'T', {VK_CONTROL}}, {"Alt+Enter", VK_RETURN, {VK_MENU}}, {"Esc", VK_ESCAPE, {}},
};

// Every shortcut of the main window typed in the scanner dialog and then in
// one of its tool windows leaves the desktop as it was: no stack selected,
// removed, stacked or fetched, nothing copied, no window or message of the
// program. Ctrl+N typed in the main window afterwards still brings the
// dialog forward.
TEST_F(ScanInput, MainWindowShortcutsTypedInTheScannerWindowsLeaveTheDesktopAlone) {
  putStacks();
  const DeskState before = deskState();
  ASSERT_EQ(before.stacks.size(), 2u);
  loadPaper(230, 230, 230);
  ScannerUser user;
  user.button = kPressClose;
  struct Typed {
    std::string where, keys;
    DeskState after;
  };
  std::vector<Typed> changed;
  std::vector<std::string> programWindows;
  const HWND main = frame->m_hWnd;
  HWND tool = nullptr, activeAfterCtrlN = nullptr;
  size_t typed = 0;
  int wait = 0;
  bool ctrlN = false, checkPending = false, dialogForward = false;
  user.beforePress = [&](HWND dialog) {
    // A window of the program that a shortcut opened (Properties): noted
    // and closed.
    for (HWND opened : VisibleOwnedWindows(main)) {
      if (opened == dialog) continue;
      char caption[128] = "";
      GetWindowTextA(opened, caption, sizeof caption);
      programWindows.push_back(caption);
      PostMessageA(opened, WM_COMMAND, IDCANCEL, 0);
      return false;
    }
    if (wait > 0) {
      --wait;
      return false;
    }
    const size_t count = sizeof kShortcuts / sizeof kShortcuts[0];
    if (checkPending) {
      checkPending = false;
      const DeskState now = deskState();
      if (!(now == before))
        changed.push_back({typed <= count ? "scanner dialog" : "tool window", kShortcuts[(typed - 1) % count].name, now});
    }
    if (typed == count && !tool) {
      // The Basic Settings tool window, opened from its button.
      tool = shownWindow("Basic Settings");
      if (!tool) PostMessageA(dialog, WM_COMMAND, 120, 0);
      return false;
    }
    if (typed < 2 * count) {
      const Shortcut& key = kShortcuts[typed % count];
      HWND target = typed < count ? dialog : tool;
      if (!IsWindowVisible(target)) target = dialog;  // Esc may have closed it
      workIn(target);
      typeKey(key.key, key.held);
      ++typed;
      checkPending = true;
      wait = 5;
      return false;
    }
    if (!ctrlN) {
      // The main window's keys still reach it.
      workIn(main);
      SetFocus(frame->GetActiveView()->m_hWnd);
      pressCtrlN();
      ctrlN = true;
      return false;
    }
    // The dialog (or its tool window, the last one used) comes forward, or
    // nothing happens for a good while.
    activeAfterCtrlN = GetActiveWindow();
    dialogForward = activeAfterCtrlN == dialog || GetWindow(activeAfterCtrlN, GW_OWNER) == dialog;
    return dialogForward || ++wait > 100;
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_EQ(typed, 2 * (sizeof kShortcuts / sizeof kShortcuts[0]));
  ASSERT_NE(tool, nullptr);
  for (const Typed& t : changed)
    ADD_FAILURE() << t.keys << " in the " << t.where << ": " << testing::PrintToString(t.after);
  EXPECT_EQ(deskState(), before);
  EXPECT_TRUE(programWindows.empty()) << testing::PrintToString(programWindows);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_TRUE(user.engineBoxes.empty()) << testing::PrintToString(user.engineBoxes);
  EXPECT_TRUE(dialogForward) << activeAfterCtrlN;
}

// No paper: Scan brings the engine's "Out of paper" box. While it waits,
// a click on the main window's File menu opens nothing: the main window is
// locked, the box stays in front and above it, and the main window is
// usable again once the box is answered.
TEST_F(ScanInput, BoxOfTheScanLocksTheMainWindowAndStaysAboveIt) {
  ScannerUser user;
  user.button = kPressScan;
  user.afterBox = kPressClose;
  const HWND main = frame->m_hWnd;
  int ticks = 0;
  HWND underClick = nullptr, shownBox = nullptr, seenAtBox = nullptr, active = nullptr;
  BOOL mainEnabled = TRUE;
  bool menuWasOpen = false;
  user.holdBox = [&](HWND box) {
    if (ticks == 0) {
      shownBox = box;
      const POINT file = fileMenuPoint(main);
      underClick = GetAncestor(WindowFromPoint(file), GA_ROOT);
      clickAtScreen(file);
    }
    if (++ticks < 10) return true;
    if (ticks == 10) {
      mainEnabled = IsWindowEnabled(main);
      menuWasOpen = menuOpen();
      if (menuWasOpen) typeKey(VK_ESCAPE);
      active = GetActiveWindow();
      seenAtBox = windowSeenAtMiddleOf(box);
      RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      saveWindowShot(main, screenshotPath("kiv-scan-box-over-main-window.bmp"));
      return true;
    }
    // Any menu left open is closed before the box is answered.
    if (menuOpen()) {
      typeKey(VK_ESCAPE);
      return true;
    }
    return false;
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  ASSERT_EQ(user.engineBoxes, std::vector<std::string>{"Out of paper, please load paper sheets."});
  EXPECT_EQ(underClick, main);
  EXPECT_FALSE(mainEnabled);
  EXPECT_FALSE(menuWasOpen);
  EXPECT_EQ(seenAtBox, shownBox);
  EXPECT_EQ(active, shownBox);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// After the click that opened a menu: the menu up for a moment, as the user
// reads it, then Esc until it is closed, then one more look. `follow` is
// called at each tick of the scanner user and says when it is done.
struct MenuLook {
  bool follow(HWND dialog) {
    switch (step) {
      case 0:
        if (menuOpen()) ++openTicks;
        if (openTicks < 5 && ++ticks < 50) return false;
        opened = menuOpen();
        seenWhileOpen = windowSeenAtMiddleOf(dialog);
        typeKey(VK_ESCAPE);
        ticks = 0;
        step = 1;
        return false;
      case 1:
        // Esc closes the pop-up, then the menu bar.
        if (menuOpen() && ++ticks < 50) {
          if (ticks % 5 == 0) typeKey(VK_ESCAPE);
          return false;
        }
        step = 2;
        ticks = 0;
        return false;
      default:
        if (++ticks < 5) return false;
        seenAfter = windowSeenAtMiddleOf(dialog);
        return true;
    }
  }
  int step = 0, ticks = 0, openTicks = 0;
  bool opened = false;
  HWND seenWhileOpen = nullptr, seenAfter = nullptr;
};

// A menu of the main window opened during the scan (a click on the menu
// bar) and closed with Esc leaves the scanner dialog above the main window,
// while it is open and after.
TEST_F(ScanInput, MainWindowMenuOpenedDuringTheScanLeavesTheScannerDialogAbove) {
  loadPaper(230, 230, 230);
  ScannerUser user;
  user.button = kPressClose;
  const HWND main = frame->m_hWnd;
  int step = 0;
  MenuLook look;
  HWND shownDialog = nullptr;
  user.beforePress = [&](HWND dialog) {
    shownDialog = dialog;
    switch (step) {
      case 0: {
        // The dialog over the main window's middle, clear of its menu bar.
        RECT frameArea = {};
        GetWindowRect(main, &frameArea);
        SetWindowPos(dialog, nullptr, frameArea.left + 120, frameArea.top + 120, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        clickAtScreen(fileMenuPoint(main));
        step = 1;
        return false;
      }
      default:
        return look.follow(dialog);
    }
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_TRUE(look.opened);
  EXPECT_FALSE(menuOpen());
  EXPECT_EQ(look.seenWhileOpen, shownDialog);
  EXPECT_EQ(look.seenAfter, shownDialog);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// A stack's right-button menu opened during the scan (a real right click on
// the stack) and closed with Esc leaves the scanner dialog above the main
// window, while it is open and after, and the desktop as it was.
TEST_F(ScanInput, StackMenuOpenedDuringTheScanLeavesTheScannerDialogAbove) {
  putStacks();
  const DeskState before = deskState();
  loadPaper(230, 230, 230);
  ScannerUser user;
  user.button = kPressClose;
  auto* view = static_cast<CKivView*>(frame->GetActiveView());
  int step = 0, ticks = 0;
  MenuLook look;
  HWND shownDialog = nullptr, underClick = nullptr;
  user.beforePress = [&](HWND dialog) {
    shownDialog = dialog;
    switch (step) {
      case 0: {
        // The first stack on the desktop, and the dialog over the main
        // window beside it.
        RECT desk = {};
        GetWindowRect(view->m_hWnd, &desk);
        CDesktopItemWnd* item = nullptr;
        for (LONG y = desk.top + 4; y < desk.bottom && !item; y += 8)
          for (LONG x = desk.left + 4; x < desk.right && !item; x += 8) item = view->ItemAtPoint({x, y});
        if (!item) return ++ticks > 50;
        RECT stack = {};
        GetWindowRect(item->m_hWnd, &stack);
        SetWindowPos(dialog, nullptr, stack.right + 40, stack.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const POINT at = {(stack.left + stack.right) / 2, (stack.top + stack.bottom) / 2};
        underClick = WindowFromPoint(at);
        clickAtScreen(at, true);
        step = 1;
        ticks = 0;
        return false;
      }
      default:
        return look.follow(dialog);
    }
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  ASSERT_NE(underClick, nullptr);
  EXPECT_EQ(GetAncestor(underClick, GA_ROOT), frame->m_hWnd);
  EXPECT_TRUE(look.opened);
  EXPECT_FALSE(menuOpen());
  EXPECT_EQ(look.seenWhileOpen, shownDialog);
  EXPECT_EQ(look.seenAfter, shownDialog);
  // The click selected the stack; nothing else changed.
  const DeskState after = deskState();
  EXPECT_EQ(after.stacks.size(), before.stacks.size());
  EXPECT_EQ(after.binned, 0);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// The middle of the main window's close box, on the screen; none when the
// caption shows none.
POINT closeBoxPoint(HWND frame) {
  RECT area = {};
  GetWindowRect(frame, &area);
  for (LONG y = area.top; y < area.top + 60; ++y)
    for (LONG x = area.right - 1; x > area.right - 80; --x)
      // The box's top right corner, found from outside; a little in from it.
      if (SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return {x - 6, y + 6};
  return {-1, -1};
}

// What a timer of the test's thread sees while a page is transferred, from
// inside whatever loop the source runs then.
struct TransferWatch {
  std::function<void()> tick;
  static TransferWatch*& current() {
    static TransferWatch* watch = nullptr;
    return watch;
  }
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (current() && TheTwainSession().state == 6) current()->tick();
  }
};

// A click on the main window's close box while a long page is transferred
// leaves the scanner dialog above the main window for the rest of the page;
// the close is carried out once the session has ended, with the page kept.
TEST_F(ScanInput, CloseBoxClickedDuringATransferLeavesTheScannerDialogAboveAndClosesAfter) {
  ASSERT_TRUE(loadTestSheet(8.5, 11, 230, 230, 230)) << KestLastError();
  writeColourJob(work.path() + "\\job1.job", 0, true, 600);
  ScannerUser user;
  user.button = kPressScan;
  const HWND main = frame->m_hWnd;
  HWND shownDialog = nullptr, underClick = nullptr;
  user.beforePress = [&](HWND dialog) {
    // The dialog over the main window, clear of its caption's buttons.
    RECT frameArea = {};
    GetWindowRect(main, &frameArea);
    SetWindowPos(dialog, nullptr, frameArea.left + 40, frameArea.top + 120, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    shownDialog = dialog;
    return true;
  };
  int transferTicks = 0, seenAfterClick = 0;
  std::vector<std::string> hidden;
  TransferWatch watch;
  watch.tick = [&] {
    ++transferTicks;
    if (!underClick) {
      const POINT close = closeBoxPoint(main);
      underClick = GetAncestor(WindowFromPoint(close), GA_ROOT);
      clickAtScreen(close);
      return;
    }
    ++seenAfterClick;
    const HWND seen = windowSeenAtMiddleOf(shownDialog);
    if (seen != shownDialog) hidden.push_back("tick " + std::to_string(seenAfterClick));
    if (seenAfterClick == 2) saveWindowShot(main, screenshotPath("kiv-scan-close-box-during-transfer.bmp"));
  };
  TransferWatch::current() = &watch;
  const UINT_PTR timer = SetTimer(nullptr, 0, 15, TransferWatch::onTimer);
  user.start();
  EXPECT_TRUE(doc->DoScan());
  KillTimer(nullptr, timer);
  TransferWatch::current() = nullptr;
  EXPECT_EQ(underClick, main);
  // The dialog looked at more than once while the rest of the page came.
  EXPECT_GE(seenAfterClick, 2) << transferTicks;
  EXPECT_TRUE(hidden.empty()) << hidden.size() << " of " << seenAfterClick << ": " << testing::PrintToString(hidden);
  // The session ended first, the page is on the desktop, and the close
  // follows.
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
  ASSERT_NE(lastStack(), nullptr);
  EXPECT_EQ(lastStack()->GetPageCount(), 1);
  MSG close;
  EXPECT_TRUE(PeekMessageA(&close, main, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

}  // namespace
