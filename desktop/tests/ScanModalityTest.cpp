// Who waits on whom during a scan, with the real main window, the
// package's scanner dialog and real input: a window of the program keeps
// the scanner's windows still and below it, a box of the scanner keeps the
// main window locked for as long as it waits, and the scanner dialog opens
// above the main window however long the scanner takes to start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DesktopScanFixture.h"
#include "DesktopScanSupport.h"
#include "ImportPatch.h"
#include "KivIds.h"
#include "LargeImageDlg.h"
#include "MainFrame.h"
#include "MainFrameSupport.h"

namespace {

void loadPaper() { ASSERT_TRUE(loadTestSheet(8.5, 2.5, 230, 230, 230)) << KestLastError(); }

// A point of the window's caption, clear of its buttons.
POINT captionPoint(HWND window) {
  const RECT area = windowArea(window);
  for (LONG y = area.top; y < area.top + 40; ++y) {
    const POINT at = {(area.left + area.right) / 2, y};
    if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTCAPTION) return {at.x, y + 4};
  }
  return {-1, -1};
}

// A message box of the scanner: a dialog owned by its dialog.
HWND scannerBox(HWND dialog) {
  struct Search {
    HWND owner, found;
  } search = {dialog, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        char name[16] = "";
        GetClassNameA(window, name, sizeof name);
        if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == s->owner && !std::strcmp(name, "#32770") &&
            GetDlgItem(window, 0xFFFF))
          s->found = window;
        return s->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The middle of the main window's File item on its menu bar.
POINT fileMenuPoint(HWND frame) {
  RECT item = {};
  GetMenuItemRect(frame, GetMenu(frame), 0, &item);
  return middleOf(item);
}

bool saveShot(const RECT& area, const char* name) { return saveScreenArea(area, screenshotPath(name)); }

RECT unionOf(HWND a, HWND b) {
  RECT both = {};
  const RECT first = windowArea(a), second = windowArea(b);
  UnionRect(&both, &first, &second);
  return both;
}

// The package's source manager entry, with the test's hand before and after
// each of the program's calls (a source that takes its time to start, the
// user's pointer as a call returns).
struct ManagerCalls {
  using Entry = TW_UINT16(TW_CALLINGSTYLE*)(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);
  using GetProcAddressProc = FARPROC(WINAPI*)(HMODULE, LPCSTR);
  std::function<void(TW_UINT16 dat, TW_UINT16 msg)> before, after;
  void* previous = nullptr;
  static ManagerCalls*& current() {
    static ManagerCalls* calls = nullptr;
    return calls;
  }
  static Entry& realEntry() {
    static Entry entry = nullptr;
    return entry;
  }
  static TW_UINT16 TW_CALLINGSTYLE entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 group,
                                         TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (current() && current()->before) current()->before(dat, msg);
    const TW_UINT16 rc = realEntry()(origin, destination, group, dat, msg, data);
    if (current() && current()->after) current()->after(dat, msg);
    return rc;
  }
  static FARPROC WINAPI getProcAddress(HMODULE module, LPCSTR name) {
    FARPROC found = reinterpret_cast<GetProcAddressProc>(current()->previous)(module, name);
    if (HIWORD(name) && std::strcmp(name, "DSM_Entry") == 0 && found) {
      realEntry() = reinterpret_cast<Entry>(reinterpret_cast<void*>(found));
      return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(entry));
    }
    return found;
  }
  ManagerCalls() {
    current() = this;
    patchImport("GetProcAddress", reinterpret_cast<void*>(getProcAddress), &previous);
  }
  ~ManagerCalls() {
    void* ours = nullptr;
    patchImport("GetProcAddress", previous, &ours);
    current() = nullptr;
  }
};

class ScanModality : public DesktopScanFixture {};

// The image library holds 40000 bytes: every page of the colour jobs is
// too large for memory, and the program asks what to do with it.
class LargeScanModality : public ScanModality {
 protected:
  void SetUp() override {
    ScanModality::SetUp();
    settings = imageLibrarySettings();
    WritePrivateProfileStringA("Memory", "Limit", "40000", settings.c_str());
  }
  void TearDown() override {
    DeleteFileA(settings.c_str());
    ScanModality::TearDown();
  }
  std::string settings;
};

// Two pages, each too large: while the program asks about the first, a
// click on the scanner dialog's caption leaves the question at its place
// and the dialog's Basic Settings button takes no click. Once answered,
// the dialog takes input again and is in front for the second page.
TEST_F(LargeScanModality, ProgramBoxHoldsTheScannerDialogBelowItUntilAnswered) {
  writeColourJob(work.path() + "\\job2.job", 1, false);
  loadPaper();
  loadPaper();
  HWND dialog = nullptr, large = nullptr;
  int step = 0, wait = 0, secondBoxes = 0;
  POINT caption = {-1, -1};
  HWND underCaption = nullptr, underBasic = nullptr, seenAtBox = nullptr, activeUnderBox = nullptr;
  HWND basicOpened = nullptr, activeAfter = nullptr, seenAtDialogAfter = nullptr;
  BOOL enabledUnderBox = TRUE, enabledAfter = FALSE;
  bool boxCentreOnDialog = false;
  Hand hand([&] {
    HWND shown = shownWindow(kScannerDialog);
    HWND box = shownWindow("Scanning a large Image");
    switch (step) {
      case 0:
        if (!shown) return;
        dialog = shown;
        PostMessageA(dialog, kFunButton, kPressScan, 0);
        step = 1;
        return;
      case 1: {
        if (!box) return;
        large = box;
        // The scanner dialog over the question, its Basic Settings button
        // clear of it; then a click on the dialog's caption.
        const RECT boxArea = windowArea(large), dialogArea = windowArea(dialog);
        const POINT centre = middleOf(boxArea);
        LONG left = centre.x - (dialogArea.right - dialogArea.left) / 2;
        LONG top = centre.y - (dialogArea.bottom - dialogArea.top) / 2;
        RECT basic = windowArea(GetDlgItem(dialog, 120)), overlap = {};
        OffsetRect(&basic, left - dialogArea.left, top - dialogArea.top);
        if (IntersectRect(&overlap, &basic, &boxArea))
          left += basic.left < centre.x ? -(overlap.right - overlap.left + 8) : overlap.right - overlap.left + 8;
        SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT placed = windowArea(dialog);
        boxCentreOnDialog = PtInRect(&placed, centre) != FALSE;
        caption = captionPoint(dialog);
        underCaption = GetAncestor(WindowFromPoint(caption), GA_ROOT);
        clickAtScreen(caption);
        step = 2;
        wait = 0;
        return;
      }
      case 2: {
        if (++wait < 5) return;
        const POINT basic = middleOf(windowArea(GetDlgItem(dialog, 120)));
        underBasic = GetAncestor(WindowFromPoint(basic), GA_ROOT);
        clickAtScreen(basic);
        step = 3;
        wait = 0;
        return;
      }
      case 3:
        if (++wait < 5) return;
        seenAtBox = windowSeenAtMiddleOf(large);
        activeUnderBox = GetActiveWindow();
        enabledUnderBox = IsWindowEnabled(dialog);
        basicOpened = shownWindow("Basic Settings");
        RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        saveShot(unionOf(dialog, large), "kiv-scan-program-box-above-scanner-dialog.bmp");
        if (basicOpened) PostMessageA(basicOpened, WM_CLOSE, 0, 0);
        PostMessageA(large, WM_COMMAND, IDCANCEL, 0);
        step = 4;
        return;
      case 4:
        // The second page comes while the dialog is looked at.
        if (box == large || TheTwainSession().state < 5) return;
        if (box) {
          step = 5;
          return;
        }
        enabledAfter = IsWindowEnabled(dialog);
        activeAfter = GetActiveWindow();
        seenAtDialogAfter = windowSeenAtMiddleOf(dialog);
        saveShot(windowArea(dialog), "kiv-scan-dialog-after-program-box.bmp");
        step = 5;
        return;
      default:
        if (box) {
          ++secondBoxes;
          PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        }
    }
  });
  doc->DoScan();
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(boxCentreOnDialog);
  EXPECT_EQ(underCaption, dialog);
  EXPECT_EQ(underBasic, dialog);
  EXPECT_EQ(seenAtBox, large);
  EXPECT_EQ(activeUnderBox, large);
  EXPECT_FALSE(enabledUnderBox);
  EXPECT_EQ(basicOpened, nullptr);
  EXPECT_GE(step, 5);
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(activeAfter, dialog);
  EXPECT_EQ(seenAtDialogAfter, dialog);
  EXPECT_GE(secondBoxes, 1);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// The pointer comes to rest on the scanner dialog's Job button just as the
// page arrives, so that the button's help bubble is due only once the
// program's question has disabled the dialog. The bubble takes no mouse
// capture then: a click on the button under the question opens nothing,
// and the question still takes the user's clicks.
TEST_F(LargeScanModality, ButtonThePointerRestsOnAsThePageArrivesTakesNoClickUnderTheQuestion) {
  constexpr int kJobButton = 124;
  loadPaper();
  ManagerCalls calls;
  ASSERT_NE(calls.previous, nullptr);
  HWND dialog = nullptr;
  bool rested = false;
  calls.after = [&](TW_UINT16 dat, TW_UINT16 msg) {
    if (dat != DAT_PENDINGXFERS || msg != MSG_ENDXFER || !dialog || rested) return;
    // The pointer's last move, taken while the dialog is still usable.
    SetCursorPos(0, 0);
    const POINT at = middleOf(windowArea(GetDlgItem(dialog, kJobButton)));
    SetCursorPos(at.x, at.y);
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof move);
    pumpUntil([] { return false; }, 60);
    rested = true;
  };
  int step = 0, wait = 0;
  HWND jobManager = nullptr, large = nullptr, underClick = nullptr;
  bool cancelRefused = false;
  Hand hand([&] {
    switch (step) {
      case 0:
        dialog = shownWindow(kScannerDialog);
        if (!dialog) return;
        // At the screen's left edge, its Job button clear of the question
        // that comes up in the middle.
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PostMessageA(dialog, kFunButton, kPressScan, 0);
        step = 1;
        return;
      case 1:
        large = shownWindow("Scanning a large Image");
        if (!large) return;
        step = 2;
        return;
      case 2: {
        // Past the bubble's delay.
        if (++wait < 25) return;
        const POINT at = middleOf(windowArea(GetDlgItem(dialog, kJobButton)));
        underClick = GetAncestor(WindowFromPoint(at), GA_ROOT);
        clickAtScreen(at);
        step = 3;
        wait = 0;
        return;
      }
      case 3:
        if (++wait < 10) return;
        jobManager = shownWindow("Job Manager");
        RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        saveShot(unionOf(dialog, large), "kiv-scan-dialog-button-clicked-under-question.bmp");
        // The question's own Cancel, clicked: the scan goes and the
        // session ends. Should the click not reach it, it is answered here.
        clickAtScreen(middleOf(windowArea(GetDlgItem(large, IDCANCEL))));
        step = 4;
        wait = 0;
        return;
      case 4:
        if (++wait < 50) return;
        cancelRefused = true;
        PostMessageA(large, WM_COMMAND, IDCANCEL, 0);
        step = 5;
        return;
      default:
        return;
    }
  });
  doc->DoScan();
  EXPECT_TRUE(rested);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(underClick, dialog);
  EXPECT_EQ(jobManager, nullptr);
  EXPECT_GE(step, 4);
  EXPECT_FALSE(cancelRefused);
  EXPECT_FALSE(IsTwainSessionOpen());
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
  EXPECT_EQ(shownWindow("Job Manager"), nullptr);
  EXPECT_TRUE(doc->desktop.IsEmpty());
}

// A window of the program is up, the scanner puts up a box of its own
// ("Out of paper"), and the program's window is closed first: the main
// window stays locked under the scanner's box until it is answered, and
// everything takes input again after.
TEST_F(ScanModality, ScannerBoxKeepsTheMainWindowLockedAfterAProgramWindowClosedFirst) {
  const HWND main = frame->m_hWnd;
  HWND dialog = nullptr, program = nullptr, scannerQuestion = nullptr;
  int step = 0, wait = 0;
  BOOL dialogEnabledUnderProgram = TRUE, mainEnabledUnderBox = TRUE, dialogEnabledUnderBox = TRUE;
  BOOL mainEnabledAfter = FALSE, dialogEnabledAfter = FALSE;
  HWND underClick = nullptr, seenAtBox = nullptr;
  bool menuWasOpen = false, programWindowShown = false;
  Hand hand([&] {
    HWND shown = shownWindow(kScannerDialog);
    switch (step) {
      case 0: {
        if (!shown) return;
        dialog = shown;
        step = 1;
        // The program's own window, from inside the scan; the steps after
        // run in its loop.
        CLargeImageDlg window;
        window.choice = 0;
        window.DoModal();
        return;
      }
      case 1:
        program = shownWindow("Loading a large Image");
        if (!program) return;
        programWindowShown = true;
        dialogEnabledUnderProgram = IsWindowEnabled(dialog);
        // Scan with the feeder empty.
        PostMessageA(dialog, kFunButton, kPressScan, 0);
        step = 2;
        return;
      case 2:
        scannerQuestion = scannerBox(dialog);
        if (!scannerQuestion) return;
        PostMessageA(program, WM_COMMAND, IDCANCEL, 0);
        step = 3;
        wait = 0;
        return;
      case 3:
        if (shownWindow("Loading a large Image") || ++wait < 5) return;
        mainEnabledUnderBox = IsWindowEnabled(main);
        dialogEnabledUnderBox = IsWindowEnabled(dialog);
        underClick = GetAncestor(WindowFromPoint(fileMenuPoint(main)), GA_ROOT);
        clickAtScreen(fileMenuPoint(main));
        step = 4;
        wait = 0;
        return;
      case 4:
        if (++wait < 5) return;
        menuWasOpen = menuOpen();
        if (menuWasOpen) {
          typeKey(VK_ESCAPE);
          return;
        }
        seenAtBox = windowSeenAtMiddleOf(scannerQuestion);
        RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        saveShot(windowArea(main), "kiv-scan-scanner-box-after-program-window.bmp");
        PostMessageA(scannerQuestion, WM_COMMAND, IDOK, 0);
        step = 5;
        wait = 0;
        return;
      case 5:
        if (IsWindowVisible(scannerQuestion) || ++wait < 5) return;
        mainEnabledAfter = IsWindowEnabled(main);
        dialogEnabledAfter = IsWindowEnabled(dialog);
        PostMessageA(dialog, kFunButton, kPressClose, 0);
        step = 6;
        return;
      default:
        return;
    }
  });
  EXPECT_FALSE(doc->DoScan());
  ASSERT_TRUE(programWindowShown);
  EXPECT_FALSE(dialogEnabledUnderProgram);
  ASSERT_NE(scannerQuestion, nullptr);
  EXPECT_FALSE(mainEnabledUnderBox);
  EXPECT_FALSE(dialogEnabledUnderBox);
  EXPECT_EQ(underClick, main);
  EXPECT_FALSE(menuWasOpen);
  EXPECT_EQ(seenAtBox, scannerQuestion);
  EXPECT_TRUE(mainEnabledAfter);
  EXPECT_TRUE(dialogEnabledAfter);
  EXPECT_GE(step, 6);
  EXPECT_TRUE(IsWindowEnabled(main));
}

// The user works in the main window during the scan and opens a window of
// the program there: the scanner dialog takes no input meanwhile, and once
// the window is closed the main window has the activation back, with the
// scanner dialog usable above it.
TEST_F(ScanModality, ProgramWindowOpenedFromTheMainWindowGivesTheMainWindowBack) {
  const HWND main = frame->m_hWnd;
  HWND dialog = nullptr;
  int step = 0, wait = 0;
  BOOL dialogEnabledUnderProgram = TRUE, dialogEnabledAfter = FALSE;
  HWND activeAfter = nullptr, seenAtDialogAfter = nullptr;
  Hand hand([&] {
    switch (step) {
      case 0: {
        dialog = shownWindow(kScannerDialog);
        if (!dialog) return;
        SetForegroundWindow(main);
        SetActiveWindow(main);
        step = 1;
        CLargeImageDlg window;
        window.choice = 0;
        window.DoModal();
        return;
      }
      case 1:
        if (HWND program = shownWindow("Loading a large Image")) {
          dialogEnabledUnderProgram = IsWindowEnabled(dialog);
          PostMessageA(program, WM_COMMAND, IDCANCEL, 0);
          step = 2;
        }
        return;
      case 2:
        if (shownWindow("Loading a large Image") || ++wait < 5) return;
        dialogEnabledAfter = IsWindowEnabled(dialog);
        activeAfter = GetActiveWindow();
        seenAtDialogAfter = windowSeenAtMiddleOf(dialog);
        PostMessageA(dialog, kFunButton, kPressClose, 0);
        step = 3;
        return;
      default:
        return;
    }
  });
  EXPECT_FALSE(doc->DoScan());
  ASSERT_GE(step, 3);
  EXPECT_FALSE(dialogEnabledUnderProgram);
  EXPECT_TRUE(dialogEnabledAfter);
  EXPECT_EQ(activeAfter, main);
  EXPECT_EQ(seenAtDialogAfter, dialog);
}

// The user clicks the desk of the main window while the scanner starts:
// the scanner dialog, once it shows, is above the main window, whether the
// click waited for the start (the main window then takes it, as a click
// during the scan) or was taken during it (the dialog is then active).
TEST_F(ScanModality, ScannerDialogOpensAboveTheMainWindowClickedDuringASlowStart) {
  loadPaper();
  const HWND main = frame->m_hWnd;
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "click taken during the start" : "click waiting for the start");
    // The source opens only after the user clicked the main window, with
    // the program's messages waiting meanwhile or taken by the source.
    ManagerCalls start;
    ASSERT_NE(start.previous, nullptr);
    HWND underClick = nullptr;
    start.before = [&](TW_UINT16 dat, TW_UINT16 msg) {
      if (dat != DAT_IDENTITY || msg != MSG_OPENDS) return;
      RECT desk = windowArea(frame->GetActiveView()->m_hWnd);
      const POINT at = {desk.left + 12, desk.top + 12};
      underClick = GetAncestor(WindowFromPoint(at), GA_ROOT);
      clickAtScreen(at);
      const DWORD started = GetTickCount();
      while (GetTickCount() - started < 400) {
        MSG message;
        if (taken && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&message);
          DispatchMessageA(&message);
        } else {
          Sleep(10);
        }
      }
    };
    ScannerUser user;
    user.button = kPressClose;
    int ticks = 0;
    HWND seen = nullptr, active = nullptr, shownDialog = nullptr;
    user.beforePress = [&](HWND dialog) {
      if (++ticks < 8) return false;
      shownDialog = dialog;
      seen = windowSeenAtMiddleOf(dialog);
      active = GetActiveWindow();
      RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      if (taken) saveShot(unionOf(main, dialog), "kiv-scan-dialog-after-slow-start.bmp");
      return true;
    };
    user.start();
    EXPECT_FALSE(doc->DoScan());
    EXPECT_EQ(underClick, main);
    ASSERT_NE(shownDialog, nullptr);
    EXPECT_EQ(seen, shownDialog);
    EXPECT_EQ(active, taken ? shownDialog : main);
    EXPECT_TRUE(IsWindowEnabled(main));
  }
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

}  // namespace
