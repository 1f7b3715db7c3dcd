// Scanning into the desktop through the real source manager, data source,
// engine, driver and emulated scanner, in the test's own process: the
// document and its main window here, the scanner dialog pressed as a user
// would, and the requests of another program sent by kivrequest.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileDialog.h"
#include "FileIndexer.h"
#include "FlushLog.h"
#include "ImportPatch.h"
#include "RefusingFolder.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivAppTest.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "MainFrameSupport.h"
#include "TestImages.h"
#include "DesktopScanFixture.h"
#include "DesktopScanSupport.h"

namespace {

// The page files of the Desktop folder.
std::vector<std::string> pageFiles(const std::string& desktop) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((desktop + "\\img*.xxx").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do files.push_back(desktop + "\\" + found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(files.begin(), files.end());
  return files;
}

// The long form of a path that exists, as messages show paths.
std::string longPathOf(const std::string& path) {
  char longPath[MAX_PATH] = "";
  GetLongPathNameA(path.c_str(), longPath, MAX_PATH);
  return longPath;
}

// The colour in the middle of an image file, as R, G, B; and its size.
struct PageLook {
  int width = 0, height = 0, bits = 0;
  COLORREF centre = CLR_INVALID;
};
PageLook lookAt(const std::string& path) {
  PageLook look;
  const int image = IMG_load_file(path.c_str());
  if (image < 0) return look;
  int32_t w = 0, h = 0, bits = 0;
  HGLOBAL dib = IMG_get_dib(image, &w, &h, &bits);
  look.width = w;
  look.height = h;
  look.bits = bits;
  if (const auto* header = static_cast<const BITMAPINFOHEADER*>(dib ? GlobalLock(dib) : nullptr)) {
    if (bits == 24) {
      const int stride = ((w * 24 + 31) / 32) * 4;
      const BYTE* p = reinterpret_cast<const BYTE*>(header) + header->biSize + stride * (h / 2) + 3 * (w / 2);
      look.centre = RGB(p[2], p[1], p[0]);
    }
    GlobalUnlock(dib);
  }
  IMG_delete_image(image);
  return look;
}

int count(const std::vector<unsigned char>& bytes, const std::string& text) {
  int n = 0;
  for (auto at = bytes.begin();
       (at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end(); ++at)
    ++n;
  return n;
}

// A sheet of one paper colour, 8.5 x 2.5 inches.
void loadPaper(BYTE r, BYTE g, BYTE b) { ASSERT_TRUE(loadTestSheet(8.5, 2.5, r, g, b)) << KestLastError(); }

class DesktopScan : public DesktopScanFixture {
 protected:
  // Checked jobs up to `total`: Scan takes a page for each.
  void checkedJobs(int total) {
    for (int i = 1; i < total; ++i)
      writeColourJob(work.file("job" + std::to_string(i + 1) + ".job"), static_cast<uint32_t>(i), false);
  }
  std::string desktopFolder() const { return std::string(app.desktopFolder); }
  std::vector<std::string> stackTitles() const {
    std::vector<std::string> out;
    for (POSITION pos = doc->desktop.GetHeadPosition(); pos;)
      out.push_back(std::string(static_cast<CImageGroup*>(doc->desktop.GetNext(pos))->title));
    return out;
  }
};

// The program's message box with text, as the user sees it over the main
// window, saved as a screenshot and closed.
void screenshotOfBox(const std::string& text, const char* shot) {
  static const char* name = nullptr;
  name = shot;
  const MessageBoxHandler previous = SetMessageBoxHandler(MessageBoxHandler());
  struct Closer {
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
      HWND box = shownMessageBox();
      if (!box) return;
      if (name) {
        RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        saveWindowShot(box, screenshotPath(name));
        name = nullptr;
      }
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, &Closer::tick);
  ShowMessageBoxText(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  KillTimer(nullptr, timer);
  SetMessageBoxHandler(previous);
}

TEST_F(DesktopScan, ThreeSheetsBecomeOneStackOfThreePages) {
  doc->untitledCounter = 4;
  checkedJobs(3);
  loadPaper(220, 40, 40);
  loadPaper(40, 200, 40);
  loadPaper(40, 40, 220);
  std::vector<unsigned char> archiveAfterFirst;
  ScannerUser user;
  user.button = kPressScan;
  user.start();
  FlushLog flushes;
  EXPECT_TRUE(doc->DoScan());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(KestSheetCount(), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(user.engineBoxes.empty()) << testing::PrintToString(user.engineBoxes);
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"Untitled 5"});
  CImageGroup* stack = lastStack();
  ASSERT_EQ(stack->GetPageCount(), 3);
  EXPECT_EQ(stack->selectionOrder, -1);
  const COLORREF papers[] = {RGB(220, 40, 40), RGB(40, 200, 40), RGB(40, 40, 220)};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    CImage* page = stack->GetPage(n);
    EXPECT_EQ(std::string(page->title), "Untitled " + std::to_string(4 + n));
    EXPECT_EQ(page->linked, 0);
    EXPECT_EQ(page->readOnly, 0);
    EXPECT_EQ(page->large, 0);
    const std::string path(page->path);
    EXPECT_EQ(path.substr(0, desktopFolder().size() + 4), desktopFolder() + "\\img");
    const PageLook look = lookAt(path);
    EXPECT_EQ(look.width, 200);
    EXPECT_EQ(look.height, 100);
    EXPECT_EQ(look.bits, 24);
    int w, h, bits, x, y;
    ASSERT_TRUE(page->GetInfo(&w, &h, &bits, &x, &y));
    EXPECT_EQ(x, 100);
    // The paper's strongest channel stays the strongest.
    const BYTE got[] = {GetRValue(look.centre), GetGValue(look.centre), GetBValue(look.centre)};
    const BYTE want[] = {GetRValue(papers[n - 1]), GetGValue(papers[n - 1]), GetBValue(papers[n - 1])};
    const int strongest = int(std::max_element(want, want + 3) - want);
    for (int c = 0; c < 3; ++c) {
      if (c != strongest) {
        EXPECT_GT(got[strongest], got[c] + 80) << "channel " << c;
      }
    }
  }
  EXPECT_EQ(doc->untitledCounter, 7);
  EXPECT_EQ(pageFiles(desktopFolder()).size(), 3u);
  // The archive was saved when the stack came, with its first page; the
  // other pages reach it at the close.
  const auto saved = TempFolder::readFile(std::string(app.archivePath));
  EXPECT_EQ(count(saved, "Untitled 5"), 2);
  EXPECT_EQ(count(saved, "Untitled 6"), 0);
  // Each page file was on the disk, whole, before an archive named it.
  const std::string first(stack->GetPage(1)->path);
  EXPECT_GE(flushes.lastFlushOf(first), 0);
  EXPECT_LT(flushes.lastFlushOf(first), flushes.lastFlushOf(std::string(app.archivePath)));
  ASSERT_TRUE(doc->SaveModified());
  const auto closed = TempFolder::readFile(std::string(app.archivePath));
  EXPECT_EQ(count(closed, "Untitled 6"), 1);
  EXPECT_EQ(count(closed, "Untitled 7"), 1);
  EXPECT_EQ(pageFiles(desktopFolder()).size(), 3u);
  for (const std::string& page : pageFiles(desktopFolder())) {
    EXPECT_GE(flushes.lastFlushOf(page), 0) << page;
    EXPECT_LT(flushes.lastFlushOf(page), flushes.lastFlushOf(std::string(app.archivePath))) << page;
    EXPECT_EQ(flushes.flushedLength(page), TempFolder::readFile(page).size()) << page;
  }
}

TEST_F(DesktopScan, CloseInTheScannerDialogEndsTheSessionWithoutAStack) {
  loadPaper(255, 255, 255);
  ScannerUser user;
  user.button = kPressClose;
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_TRUE(doc->desktop.IsEmpty());
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(KestSheetCount(), 1);
  ASSERT_TRUE(doc->SaveModified());
  EXPECT_TRUE(pageFiles(desktopFolder()).empty());
}

// The scanner dialog is modeless: while it is up the user may click the
// main window, here the application bar's third tab, which takes the
// keyboard focus. The dialog's buttons are then pressed through their
// message, which leaves the activation where the click put it. However the
// dialog ends, the main window is active and the view has the focus
// afterwards, as after the program's own dialogs; the keys went to the tab
// instead.
TEST_F(DesktopScan, ScannerDialogEndsWithTheMainWindowActiveAndTheViewFocused) {
  const HWND view = frame->GetActiveView()->m_hWnd;
  const HWND tabs = frame->applicationBar.tabs.m_hWnd;
  ASSERT_TRUE(IsWindowVisible(tabs));
  const struct {
    const char* name;
    WPARAM button;
  } endings[] = {{"Scan", kPressScan}, {"Close", kPressClose}};
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    loadPaper(230, 230, 230);
    ScannerUser user;
    user.button = ending.button;
    bool clicked = false;
    user.beforePress = [&](HWND dialog) {
      if (!clicked) {
        // The dialog moved aside first, so that the tab shows.
        RECT tabArea = {}, dialogArea = {};
        GetWindowRect(tabs, &tabArea);
        GetWindowRect(dialog, &dialogArea);
        SetWindowPos(dialog, nullptr, tabArea.right + 10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT third = {};
        SendMessageA(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
        clickAt(tabs, third);
        clicked = true;
      }
      return GetFocus() == tabs;
    };
    user.start();
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(TheTwainSession().state, 1);
    EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
    EXPECT_EQ(doc->desktop.GetCount(), 1) << "stacks";
    EXPECT_EQ(GetForegroundWindow(), frame->m_hWnd);
    EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
    char focused[64] = "";
    GetClassNameA(GetFocus(), focused, sizeof focused);
    EXPECT_EQ(GetFocus(), view) << focused;
    if (ending.button == kPressScan) {
      RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      saveWindowShot(frame->m_hWnd, screenshotPath("kiv-focus-after-scan.bmp"));
    }
  }
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// On a display without a window manager: while the scanner dialog is up
// over the main window the user clicks a tab of the main window beside it,
// then presses Ctrl+N. The dialog stays over the main window (which owns
// it), and New Scan brings it forward instead of saying the scanner cannot
// be reached.
TEST_F(DesktopScan, ScannerDialogStaysOverTheMainWindowAndNewScanBringsItForward) {
  const HWND tabs = frame->applicationBar.tabs.m_hWnd;
  loadPaper(230, 230, 230);
  ScannerUser user;
  user.button = kPressClose;
  int step = 0;
  HWND owner = nullptr, seenAfterClick = nullptr, activeAfterClick = nullptr, activeAfterNewScan = nullptr;
  bool dialogSeen = false, dialogActive = false;
  user.beforePress = [&](HWND dialog) {
    if (step == 0) {
      RECT frameArea = {};
      GetWindowRect(frame->m_hWnd, &frameArea);
      SetWindowPos(dialog, nullptr, frameArea.left + 40, frameArea.top + 40, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      RECT third = {};
      SendMessageA(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
      clickAt(tabs, third);
      step = 1;
      return false;
    }
    if (step == 1) {
      if (GetFocus() != tabs) return false;  // the click is still on its way
      owner = GetWindow(dialog, GW_OWNER);
      activeAfterClick = GetActiveWindow();
      seenAfterClick = windowSeenAtMiddleOf(dialog);
      dialogSeen = seenAfterClick == dialog;
      RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      saveWindowShot(frame->m_hWnd, screenshotPath("kiv-scanner-dialog-after-main-click.bmp"));
      pressCtrlN();
      step = 2;
      return false;
    }
    // The keys went to the main window: the dialog came forward, a box was
    // shown, or nothing happened for a good while.
    if (GetActiveWindow() != dialog && boxes.empty() && ++step < 100) return false;
    activeAfterNewScan = GetActiveWindow();
    dialogActive = activeAfterNewScan == dialog;
    return true;
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(owner, frame->m_hWnd);
  EXPECT_EQ(activeAfterClick, frame->m_hWnd);
  EXPECT_TRUE(dialogSeen) << seenAfterClick;
  EXPECT_TRUE(dialogActive) << activeAfterNewScan;
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// The scanner stops delivering lines once the first page's stack is on the
// desktop (its window is made).
HHOOK faultHook = nullptr;
LRESULT CALLBACK faultOnFirstStack(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    if (!IS_INTRESOURCE(cs->lpszName) && cs->lpszName && std::strncmp(cs->lpszName, "Untitled", 8) == 0)
      KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  }
  return CallNextHookEx(faultHook, code, wParam, lParam);
}

TEST_F(DesktopScan, FaultOnTheSecondSheetDropsItsFileAndClosesTheSession) {
  checkedJobs(3);
  loadPaper(200, 200, 200);
  loadPaper(200, 200, 200);
  loadPaper(200, 200, 200);
  faultHook = SetWindowsHookExA(WH_CBT, faultOnFirstStack, nullptr, GetCurrentThreadId());
  ScannerUser user;
  user.button = kPressScan;
  user.start();
  const BOOL completed = doc->DoScan();
  UnhookWindowsHookEx(faultHook);
  KestSetFaults(0);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(user.engineBoxes.empty());
  EXPECT_EQ(TheTwainSession().state, 1);
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
  EXPECT_EQ(lastStack()->GetPageCount(), 1);
  EXPECT_EQ(pageFiles(desktopFolder()), std::vector<std::string>{std::string(lastStack()->GetFirstPage()->path)});
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
}

TEST_F(DesktopScan, QuitDuringTheScanLeavesTheLoopAndIsPutBack) {
  loadPaper(255, 255, 255);
  ScannerUser user;
  user.button = kPressScan;
  // Instead of a press: the program is told to end.
  user.beforePress = [](HWND) {
    PostQuitMessage(7);
    return false;
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
  MSG quit;
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
  EXPECT_TRUE(doc->desktop.IsEmpty());
}

// The main window closed while the scanner dialog is up: the scan's loop
// ends the session from its own level and hands the close back afterwards,
// with the document and the frame still there.
TEST_F(DesktopScan, MainWindowClosedDuringTheScanEndsTheSessionAndClosesAfter) {
  loadPaper(255, 255, 255);
  ScannerUser user;
  user.button = kPressScan;
  HWND main = frame->m_hWnd;
  user.beforePress = [main](HWND) {
    SendMessageA(main, WM_CLOSE, 0, 0);
    return false;
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
  EXPECT_TRUE(IsWindow(main));
  MSG close;
  ASSERT_TRUE(PeekMessageA(&close, main, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_TRUE(doc->desktop.IsEmpty());
}

// The user closes the main window while the source manager's list or the
// message of a source that cannot start is up, then answers it and the
// program's own message that follows: the close waits for the session and
// for the command, and is carried out once they have ended.
HWND closedWindow = nullptr;
bool closed = false;
std::vector<std::string> realBoxes;
void CALLBACK closeThenAnswer(HWND, UINT, UINT_PTR, DWORD) {
  HWND list = shownWindow("Select Source");
  HWND box = list ? nullptr : shownMessageBox();
  if (!list && !box) return;
  if (!closed) SendMessageA(closedWindow, WM_CLOSE, 0, 0);
  closed = true;
  if (box) {
    char text[256] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    if (realBoxes.empty() || realBoxes.back() != text) realBoxes.push_back(text);
  }
  PostMessageA(list ? list : box, WM_COMMAND, list ? IDCANCEL : IDOK, 0);
}

TEST_F(DesktopScan, CloseDuringTheSourceListOrAFailedStartIsCarriedOutAfter) {
  const struct {
    const char* name;
    UINT command;
    bool sourceFails;
  } roads[] = {{"source list", ID_FILE_SELECT_SOURCE, false}, {"failed start", ID_FILE_NEW_SCAN, true}};
  closedWindow = frame->m_hWnd;
  realBoxes.clear();
  // Real boxes, which dispatch messages while they wait.
  SetMessageBoxHandler(nullptr);
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    if (road.sourceFails) {
      // A work folder too long for the engine, which says so.
      WritePrivateProfileStringA("Path", "WorkPath", ("C:\\" + std::string(300, 'w')).c_str(), driverIni().c_str());
    }
    closed = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, closeThenAnswer);
    frame->SendMessage(WM_COMMAND, road.command, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(closed);
    EXPECT_EQ(TheTwainSession().state, 1);
    ASSERT_TRUE(IsWindow(closedWindow));
    MSG close;
    EXPECT_TRUE(PeekMessageA(&close, closedWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  }
  ASSERT_EQ(realBoxes.size(), 2u);
  EXPECT_EQ(realBoxes[1], "Could not access TWAIN scanner driver.");
}

// The session closed (as by a document going away) while the source waits
// on a message of its own, here that the scanner has no paper: the source
// refuses to close then, and the session stays, with its source manager,
// until the source's call has returned; the scan's loop closes it then.
TEST_F(DesktopScan, SessionClosedWhileTheSourceWaitsIsClosedOnceItsCallReturned) {
  ScannerUser user;
  user.button = kPressScan;
  int stateUnderBox = 0;
  user.whileBoxUp = [&] {
    CloseTwainSession();
    stateUnderBox = TheTwainSession().state;
  };
  user.start();
  EXPECT_FALSE(doc->DoScan());
  EXPECT_FALSE(user.engineBoxes.empty());
  EXPECT_EQ(stateUnderBox, 4);  // disabled, not closed
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(shownWindow(kScannerDialog), nullptr);
  EXPECT_TRUE(doc->desktop.IsEmpty());
  // The source is free for the next scan.
  loadPaper(255, 255, 255);
  ScannerUser next;
  next.button = kPressScan;
  next.start();
  EXPECT_TRUE(doc->DoScan());
  EXPECT_EQ(doc->desktop.GetCount(), 1);
}

// The user at the source manager's list: reads it and cancels.
// A source manager of the test's own in the session's place: each call is
// recorded with how deep it runs inside another, and answered by `answer`.
struct FakeManager {
  std::function<TW_UINT16(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)> answer;
  std::vector<std::pair<TW_UINT16, TW_UINT16>> calls;
  int depth = 0, deepest = 0;

  static FakeManager*& current() {
    static FakeManager* manager = nullptr;
    return manager;
  }
  static TW_UINT16 TW_CALLINGSTYLE entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg,
                                         TW_MEMREF data) {
    FakeManager* m = current();
    // The fixture's own close after the test may come once it is gone.
    if (!m) return TWRC_SUCCESS;
    m->calls.push_back({dat, msg});
    m->deepest = std::max(m->deepest, ++m->depth);
    const TW_UINT16 rc = m->answer ? m->answer(dat, msg, data) : TWRC_SUCCESS;
    --m->depth;
    return rc;
  }
  static FARPROC WINAPI getProcAddress(HMODULE module, LPCSTR name) {
    if (HIWORD(name) && std::strcmp(name, "DSM_Entry") == 0)
      return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(entry));
    return realGetProcAddress()(module, name);
  }
  using GetProcAddressProc = FARPROC(WINAPI*)(HMODULE, LPCSTR);
  static GetProcAddressProc& realGetProcAddress() {
    static GetProcAddressProc real = nullptr;
    return real;
  }
  FakeManager() { current() = this; }
  ~FakeManager() { current() = nullptr; }
};

// The document goes away (here: the session is closed) while the source
// transfers a page that it then finishes: nothing is called into the
// source under its own call, and the finished page becomes a page of the
// desktop before the session goes; with no desktop left to take it, its
// file stays and the user is told where.
TEST_F(DesktopScan, CloseUnderATransferWaitsForItAndKeepsTheFinishedPage) {
  const struct {
    const char* what;
    bool document;
  } cases[] = {{"with the desktop", true}, {"without a desktop", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeManager manager;
    TwainSession& s = TheTwainSession();
    int stateUnderTheCall = 0;
    manager.answer = [&](TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) -> TW_UINT16 {
      if (dat == DAT_EVENT) {
        static_cast<TW_EVENT*>(data)->TWMessage = MSG_XFERREADY;
        return TWRC_DSEVENT;
      }
      if (dat == DAT_IMAGEFILEXFER && msg == MSG_GET) {
        writeImage(s.fileTransfer.FileName, 20, 20, IMAGE_FORMAT_BMP);
        CloseTwainSession();
        stateUnderTheCall = s.state;
        return TWRC_XFERDONE;
      }
      return TWRC_SUCCESS;
    };
    char file[MAX_PATH] = "";
    ASSERT_TRUE(app.MakeImageFileName(file));
    TempFolder::writeFile(file, std::vector<unsigned char>());
    const std::vector<std::string> filesBefore = pageFiles(desktopFolder());
    s.entry = FakeManager::entry;
    s.parent = frame->m_hWnd;
    s.state = 5;
    std::strcpy(s.fileTransfer.FileName, file);
    std::strcpy(s.preparedFile, file);
    if (!c.document) app.m_pMainWnd = nullptr;
    boxes.clear();
    MSG message = {};
    EXPECT_EQ(ProcessTwainEvent(&message), kTwainEndedEarly);
    app.m_pMainWnd = frame;
    EXPECT_EQ(manager.deepest, 1);
    EXPECT_EQ(stateUnderTheCall, 6);
    EXPECT_TRUE(s.closeDeferred);
    if (c.document) {
      EXPECT_TRUE(boxes.empty());
      ASSERT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
      EXPECT_EQ(std::string(lastStack()->GetFirstPage()->path), std::string(file));
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{"The scan finished after the scanner was closed. It is kept in the "
                                                "file " + std::string(CKivApp::LongPathOf(file)) + "."});
      EXPECT_EQ(doc->desktop.GetCount(), 1);
    }
    // The scan's loop closes the session once the call has returned.
    manager.calls.clear();
    CloseTwainSession();
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(manager.calls, (std::vector<std::pair<TW_UINT16, TW_UINT16>>{{DAT_PENDINGXFERS, MSG_RESET},
                                                                            {DAT_USERINTERFACE, MSG_DISABLEDS},
                                                                            {DAT_IDENTITY, MSG_CLOSEDS},
                                                                            {DAT_PARENT, MSG_CLOSEDSM}}));
    EXPECT_EQ(pageFiles(desktopFolder()), filesBefore);
    EXPECT_EQ(lookAt(file).width, 20);
  }
}

// A source manager of the test's own whose source opens with file
// transfers and, while `enableFails`, fails to enable and so ends the
// start; while `refuseClose` the source refuses its close. An enabled
// source asks to close at the first message.
struct FailingStart : FakeManager {
  bool refuseClose = true, enableFails = true;
  std::function<void()> whileEnabling;
  void* previous = nullptr;
  FailingStart() {
    answer = [this](TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) -> TW_UINT16 {
      if (dat == DAT_CAPABILITY && msg == MSG_GET) {
        auto* capability = static_cast<TW_CAPABILITY*>(data);
        capability->hContainer = GlobalAlloc(GHND, 6);
        static_cast<BYTE*>(GlobalLock(capability->hContainer))[2] = 1;
        GlobalUnlock(capability->hContainer);
        return TWRC_SUCCESS;
      }
      if (dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) {
        if (whileEnabling) whileEnabling();
        return enableFails ? TWRC_FAILURE : TWRC_SUCCESS;
      }
      if (dat == DAT_EVENT) {
        static_cast<TW_EVENT*>(data)->TWMessage = MSG_CLOSEDSREQ;
        return TWRC_DSEVENT;
      }
      if (dat == DAT_IDENTITY && msg == MSG_CLOSEDS && refuseClose) return TWRC_FAILURE;
      return TWRC_SUCCESS;
    };
    patchImport("GetProcAddress", reinterpret_cast<void*>(FakeManager::getProcAddress), &previous);
    FakeManager::realGetProcAddress() = reinterpret_cast<FakeManager::GetProcAddressProc>(previous);
  }
  ~FailingStart() {
    void* fake = nullptr;
    patchImport("GetProcAddress", previous, &fake);
  }
  int count(TW_UINT16 dat, TW_UINT16 msg) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), std::make_pair(dat, msg)));
  }
};

// A source that fails to start and then refuses its close leaves the
// session open with no command to end it: each close of the main window
// tries again, tells the user while the source still refuses, and closes
// the program once it gave way.
TEST_F(DesktopScan, SourceThatRefusedItsCloseIsClosedByTheNextCloseOfTheMainWindow) {
  FailingStart manager;
  ASSERT_NE(manager.previous, nullptr);
  boxes.clear();
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not access TWAIN scanner driver."});
  EXPECT_EQ(TheTwainSession().state, 4);
  HWND main = frame->m_hWnd;
  boxes.clear();
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"The scanner could not be closed, so the program cannot end yet. Close the "
                                            "windows and messages of the scanner, then close the program again."});
  ASSERT_TRUE(IsWindow(main));
  EXPECT_EQ(TheTwainSession().state, 4);
  manager.refuseClose = false;
  boxes.clear();
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_FALSE(IsWindow(main));
  if (!IsWindow(main)) {
    frame = nullptr;
    app.m_pMainWnd = nullptr;
  }
  EXPECT_TRUE(pageFiles(desktopFolder()).empty());
}

// New Scan after such a start closes the session first: while the source
// still refuses, the user is told why no scan starts; once it gave way,
// the new scan opens the source again and runs.
TEST_F(DesktopScan, NewScanClosesTheSessionARefusedCloseLeftOpenAndThenScans) {
  FailingStart manager;
  ASSERT_NE(manager.previous, nullptr);
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  ASSERT_EQ(TheTwainSession().state, 4);
  boxes.clear();
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"The scanner could not be closed, so a new scan cannot start yet. Close "
                                            "the windows and messages of the scanner, then choose New Scan again."});
  EXPECT_EQ(TheTwainSession().state, 4);
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_CLOSEDS), 2);
  manager.refuseClose = false;
  manager.enableFails = false;
  boxes.clear();
  // The enabled source asks to close at the scan loop's first message.
  PostMessageA(frame->m_hWnd, WM_NULL, 0, 0);
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_OPENDS), 2);
  EXPECT_EQ(manager.count(DAT_USERINTERFACE, MSG_ENABLEDS), 2);
  EXPECT_EQ(manager.count(DAT_EVENT, MSG_PROCESSEVENT), 1);
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_TRUE(pageFiles(desktopFolder()).empty());
}

// Select Source after such a start closes the session first: while the
// source still refuses, the user is told why no list shows; once it gave
// way, the list is asked for.
TEST_F(DesktopScan, SelectSourceClosesTheSessionARefusedCloseLeftOpen) {
  FailingStart manager;
  ASSERT_NE(manager.previous, nullptr);
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  ASSERT_EQ(TheTwainSession().state, 4);
  boxes.clear();
  frame->SendMessage(WM_COMMAND, ID_FILE_SELECT_SOURCE, 0);
  const std::string said = "The scanner could not be closed, so no scanner source can be selected yet. Close the "
                           "windows and messages of the scanner, then choose Select Source again.";
  EXPECT_EQ(boxes, std::vector<std::string>{said});
  EXPECT_EQ(TheTwainSession().state, 4);
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_CLOSEDS), 2);
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_USERSELECT), 0);
  manager.refuseClose = false;
  boxes.clear();
  frame->SendMessage(WM_COMMAND, ID_FILE_SELECT_SOURCE, 0);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_USERSELECT), 1);
  EXPECT_EQ(TheTwainSession().state, 1);
  screenshotOfBox(said, "kiv-select-source-not-closed.bmp");
}

// The main window closed during a start that then fails and whose source
// refuses its close: the waiting close is handed back to the window, whose
// close tries the session again and says why the program cannot end.
TEST_F(DesktopScan, CloseDuringAStartWhoseSourceRefusedItsCloseIsHandedBackToTheWindow) {
  FailingStart manager;
  ASSERT_NE(manager.previous, nullptr);
  HWND main = frame->m_hWnd;
  manager.whileEnabling = [main] { SendMessageA(main, WM_CLOSE, 0, 0); };
  boxes.clear();
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not access TWAIN scanner driver."});
  ASSERT_EQ(TheTwainSession().state, 4);
  EXPECT_FALSE(TheTwainSession().closeWanted);
  MSG close;
  ASSERT_TRUE(PeekMessageA(&close, main, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  boxes.clear();
  DispatchMessageA(&close);
  EXPECT_EQ(boxes, std::vector<std::string>{"The scanner could not be closed, so the program cannot end yet. Close the "
                                            "windows and messages of the scanner, then close the program again."});
  EXPECT_TRUE(IsWindow(main));
  EXPECT_EQ(TheTwainSession().state, 4);
  manager.refuseClose = false;
}

// A finished scan that cannot be loaded stays in its file, which the
// message names; one that another program holds open for writing (with
// full sharing) loads as any other.
TEST_F(DesktopScan, ScanThatCannotBeLoadedIsKeptAndNamedAndAHeldOneLoads) {
  char damaged[MAX_PATH] = "";
  ASSERT_TRUE(app.MakeImageFileName(damaged));
  const std::vector<unsigned char> garbage = {'B', 'M', 1, 2, 3, 4, 5};
  TempFolder::writeFile(damaged, garbage);
  boxes.clear();
  doc->AddScannedImage(damaged, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not load the scanned image. The scan is kept in the file " +
                                            std::string(CKivApp::LongPathOf(damaged)) + "."});
  EXPECT_EQ(TempFolder::readFile(damaged), garbage);
  EXPECT_TRUE(doc->desktop.IsEmpty());

  char held[MAX_PATH] = "";
  ASSERT_TRUE(app.MakeImageFileName(held));
  writeImage(held, 20, 20, IMAGE_FORMAT_BMP);
  HANDLE writer = CreateFileA(held, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  boxes.clear();
  doc->AddScannedImage(held, 0);
  CloseHandle(writer);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
  EXPECT_EQ(std::string(lastStack()->GetFirstPage()->path), std::string(held));
  EXPECT_EQ(lookAt(held).width, 20);
}

// A scan whose file is gone says so, and names the file; nothing is added.
TEST_F(DesktopScan, ScanWhoseFileIsGoneSaysSo) {
  char gone[MAX_PATH] = "";
  ASSERT_TRUE(app.MakeImageFileName(gone));
  boxes.clear();
  doc->AddScannedImage(gone, 0);
  const std::string said =
      "The scan cannot be added: its file " + std::string(CKivApp::LongPathOf(gone)) + " no longer exists.";
  EXPECT_EQ(boxes, std::vector<std::string>{said});
  EXPECT_TRUE(doc->desktop.IsEmpty());
  screenshotOfBox(said, "kiv-scan-file-gone.bmp");
}

// A source that reports a transfer done without writing the file prepared
// for it: the empty file goes, the message says the scan came back empty,
// and nothing is added.
TEST_F(DesktopScan, TransferThatLeavesItsFileEmptyAddsNothingAndTheFileGoes) {
  FakeManager manager;
  TwainSession& s = TheTwainSession();
  manager.answer = [&](TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) -> TW_UINT16 {
    if (dat == DAT_EVENT) {
      static_cast<TW_EVENT*>(data)->TWMessage = MSG_XFERREADY;
      return TWRC_DSEVENT;
    }
    if (dat == DAT_IMAGEFILEXFER && msg == MSG_GET) return TWRC_XFERDONE;
    return TWRC_SUCCESS;
  };
  char file[MAX_PATH] = "";
  ASSERT_TRUE(app.MakeImageFileName(file));
  TempFolder::writeFile(file, std::vector<unsigned char>());
  s.entry = FakeManager::entry;
  s.parent = frame->m_hWnd;
  s.state = 5;
  std::strcpy(s.fileTransfer.FileName, file);
  std::strcpy(s.preparedFile, file);
  boxes.clear();
  MSG message = {};
  EXPECT_EQ(ProcessTwainEvent(&message), kTwainTransfersDone);
  const std::string said = "The scan came back empty: the scanner wrote no image into its file. Nothing was added to "
                           "the desktop.";
  EXPECT_EQ(boxes, std::vector<std::string>{said});
  EXPECT_TRUE(doc->desktop.IsEmpty());
  EXPECT_TRUE(pageFiles(desktopFolder()).empty());
  CloseTwainSession();
  screenshotOfBox(said, "kiv-scan-empty.bmp");
}

// A finished scan that the desktop cannot take as a page stays in its
// file, which the message names, to be loaded once there is room.
TEST_F(DesktopScan, ScanTheDesktopCannotTakeIsKeptAndNamed) {
  const struct {
    const char* what;
    int side, pagesThere;
    const char* before;
    const char* after;
  } cases[] = {
      {"too small", 7, 0,
       "The scanned image is too small to be an image of the desktop: it must be at least 8 x 8 pixels. The scan is "
       "kept in the file ",
       "."},
      {"too many images", 20, 1000, "There are too many images on the desktop to add the scan. The scan is kept in the file ",
       ": delete some images and empty the recycle bin, then load it with Load Image."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CImageGroup* full = nullptr;
    if (c.pagesThere) {
      full = new CImageGroup("full", new CImage("full", "C:\\none\\a.xxx", 1, 0, 0, kNoImage), 0);
      for (int i = 1; i < c.pagesThere; ++i) full->AddPage(new CImage("full", "C:\\none\\a.xxx", 1, 0, 0, kNoImage));
      doc->desktop.AddTail(full);
    }
    char file[MAX_PATH] = "";
    ASSERT_TRUE(app.MakeImageFileName(file));
    writeImage(file, c.side, c.side, IMAGE_FORMAT_BMP);
    const std::vector<unsigned char> scanned = TempFolder::readFile(file);
    boxes.clear();
    doc->AddScannedImage(file, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{c.before + std::string(CKivApp::LongPathOf(file)) + c.after});
    EXPECT_EQ(TempFolder::readFile(file), scanned);
    EXPECT_EQ(doc->desktop.GetCount(), full ? 1 : 0);
    if (full) {
      doc->desktop.RemoveAll();
      delete full;
    }
  }
}

struct SourcePicker {
  std::vector<std::string> listed;
  bool seen = false;
  static SourcePicker*& current() {
    static SourcePicker* picker = nullptr;
    return picker;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND list = shownWindow("Select Source");
    SourcePicker* picker = current();
    if (!list || !picker) return;
    picker->seen = true;
    HWND box = GetDlgItem(list, 1001);
    const int n = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char name[64] = "";
      SendMessageA(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
      picker->listed.push_back(name);
    }
    PostMessageA(list, WM_COMMAND, IDCANCEL, 0);
  }
};

TEST_F(DesktopScan, SelectSourceShowsTheListAndDoesNothingDuringAScan) {
  SourcePicker picker;
  SourcePicker::current() = &picker;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, SourcePicker::tick);
  frame->SendMessage(WM_COMMAND, ID_FILE_SELECT_SOURCE, 0);
  EXPECT_TRUE(picker.seen);
  EXPECT_NE(std::find(picker.listed.begin(), picker.listed.end(), kSourceName), picker.listed.end());
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_TRUE(boxes.empty());

  // While a scan runs the command does nothing.
  picker.seen = false;
  loadPaper(255, 255, 255);
  ScannerUser user;
  user.button = kPressClose;
  user.beforePress = [this](HWND) {
    frame->SendMessage(WM_COMMAND, ID_FILE_SELECT_SOURCE, 0);
    return true;
  };
  user.start();
  doc->DoScan();
  KillTimer(nullptr, timer);
  SourcePicker::current() = nullptr;
  EXPECT_FALSE(picker.seen);
  EXPECT_TRUE(boxes.empty());
}

// Later pages of one scan follow its first page's stack, whatever the
// selection says meanwhile; a removed stack is not added to.
TEST_F(DesktopScan, LaterPagesJoinTheScansOwnStackUnlessItWasRemoved) {
  auto page = [this](int n) {
    const std::string path = desktopFolder() + "\\img0000" + std::to_string(n) + ".xxx";
    std::vector<unsigned char> dib(40 + 12 * 10, 0x80);
    BITMAPINFOHEADER h = {40, 10, 10, 1, 24, BI_RGB, 0, 3937, 3937, 0, 0};
    std::memcpy(dib.data(), &h, 40);
    const int image = IMG_import_dib(dib.data());
    EXPECT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_BMP), 0);
    IMG_delete_image(image);
    return path;
  };
  doc->AddStack(new CImageGroup("Other", new CImage("Other", page(9).c_str(), 0, 0, 0, kNoImage), 0));
  CImageGroup* other = lastStack();
  doc->AddScannedImage(page(1).c_str(), 0);
  CImageGroup* scanned = lastStack();
  doc->SelectOnly(other);
  doc->AddScannedImage(page(2).c_str(), 1);
  EXPECT_EQ(scanned->GetPageCount(), 2);
  EXPECT_EQ(other->GetPageCount(), 1);
  doc->SelectOnly(scanned);
  doc->DoRemove();
  doc->DeselectAll();
  doc->AddScannedImage(page(3).c_str(), 1);
  EXPECT_EQ(stackTitles(), (std::vector<std::string>{"Other", "Untitled 3"}));
  EXPECT_EQ(lastStack()->GetPageCount(), 1);
  doc->AddScannedImage(page(4).c_str(), 1);
  EXPECT_EQ(lastStack()->GetPageCount(), 2);
}

// The image library holds 40000 bytes: a 200 x 100 colour scan is loaded at
// half its size.
class LargeScan : public DesktopScan {
 protected:
  void SetUp() override {
    DesktopScan::SetUp();
    settings = imageLibrarySettings();
    WritePrivateProfileStringA("Memory", "Limit", "40000", settings.c_str());
    // The user types the next of `typed` each time the dialog shows, and
    // cancels it once they are used up.
    previousDialog = SetFileDialogHandler([this](OPENFILENAMEA& ofn) {
      dialogTitle = ofn.lpstrTitle ? ofn.lpstrTitle : "";
      defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
      const size_t shown = dialogs++;
      if (shown >= typed.size()) return FALSE;
      // A name with its drive stands as typed; others lie in the test's folder.
      const std::string& name = typed[shown];
      std::strcpy(ofn.lpstrFile, (name.find(':') != std::string::npos ? name : folder.file(name)).c_str());
      return TRUE;
    });
  }
  void TearDown() override {
    SetFileDialogHandler(previousDialog);
    DeleteFileA(settings.c_str());
    DesktopScan::TearDown();
  }
  BOOL scan(int choice, const char* shot = "") {
    loadPaper(230, 230, 230);
    ScannerUser user;
    user.button = kPressScan;
    user.largeChoice = choice;
    user.largeShot = shot;
    user.boxAnswer = realBoxAnswer;
    user.start();
    const BOOL completed = doc->DoScan();
    EXPECT_TRUE(user.largeSeen);
    shownBoxes = user.shownBoxes;
    return completed;
  }
  // The *.tmp files left in the test's folder and in the Desktop folder.
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> files;
    for (const std::string& pattern : {folder.file("*.tmp"), desktopFolder() + "\\*.tmp"}) {
      WIN32_FIND_DATAA found;
      HANDLE search = FindFirstFileA(pattern.c_str(), &found);
      if (search == INVALID_HANDLE_VALUE) continue;
      do files.push_back(found.cFileName);
      while (FindNextFileA(search, &found));
      FindClose(search);
    }
    return files;
  }
  std::string settings, dialogTitle, defaultExtension;
  std::vector<std::string> typed = {"big"};
  size_t dialogs = 0;
  // The boxes shown for real (the seam's handler removed), answered so.
  WPARAM realBoxAnswer = IDOK;
  std::vector<ShownBox> shownBoxes;
  FileDialogHandler previousDialog;
};

TEST_F(LargeScan, ReducedCopyBecomesANormalPage) {
  EXPECT_TRUE(scan(1, "kiv-scan-large-image.bmp"));
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
  CImage* page = lastStack()->GetFirstPage();
  EXPECT_EQ(page->linked, 0);
  EXPECT_EQ(page->large, 0);
  const PageLook look = lookAt(std::string(page->path));
  EXPECT_EQ(look.width, 100);
  EXPECT_EQ(look.height, 50);
  EXPECT_EQ(IMG_file_format(page->path), IMAGE_FORMAT_BMP);
}

TEST_F(LargeScan, SavedScanIsMovedAndLinkedReadOnly) {
  EXPECT_TRUE(scan(0));
  EXPECT_EQ(dialogTitle, "Save Image As");
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"big.bmp"});
  CImage* page = lastStack()->GetFirstPage();
  EXPECT_EQ(std::string(page->path), folder.file("big.bmp"));
  EXPECT_EQ(page->linked, 1);
  EXPECT_EQ(page->readOnly, 1);
  EXPECT_EQ(page->large, 1);
  BITMAPINFOHEADER header = {};
  ASSERT_GE(IMGLOW_get_fileinfo(folder.file("big.bmp").c_str(), &header), 0);
  EXPECT_EQ(header.biWidth, 200);
  EXPECT_TRUE(pageFiles(desktopFolder()).empty());
  EXPECT_EQ(doc->untitledCounter, 0);
}

// Typed without its extension, the name is asked about once it got one and
// names a file; No brings the dialog back, and cancelling it then keeps the
// user's file and drops the scan.
TEST_F(LargeScan, AppendedExtensionNamingAFileIsAskedAboutAndNoAsksAgain) {
  const std::vector<unsigned char> old = {'o', 'l', 'd'};
  TempFolder::writeFile(folder.file("big.bmp"), old);
  answer = IDNO;
  scan(0);
  EXPECT_EQ(dialogs, 2u);
  EXPECT_EQ(defaultExtension, "bmp");
  EXPECT_EQ(boxes, std::vector<std::string>{folder.file("big.bmp") + " already exists.\nDo you want to replace it?"});
  EXPECT_EQ(TempFolder::readFile(folder.file("big.bmp")), old);
  EXPECT_TRUE(doc->desktop.IsEmpty());
  EXPECT_TRUE(pageFiles(desktopFolder()).empty());
}

// While the file dialog is up the user clicks the scanner dialog beside
// it (only the main window is locked). The question that follows belongs
// to the main window all the same: the main window is locked until it is
// answered, and the scanner dialog is not.
TEST_F(LargeScan, ReplaceQuestionDuringTheScanLocksTheMainWindowUntilAnswered) {
  TempFolder::writeFile(folder.file("big.bmp"), {'o', 'l', 'd'});
  SetFileDialogHandler([this](OPENFILENAMEA& ofn) {
    if (HWND scanner = shownWindow(kScannerDialog)) SetActiveWindow(scanner);
    ++dialogs;
    std::strcpy(ofn.lpstrFile, folder.file("big").c_str());
    return TRUE;
  });
  SetMessageBoxHandler(nullptr);
  realBoxAnswer = IDYES;
  EXPECT_TRUE(scan(0));
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].text, folder.file("big.bmp") + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(shownBoxes[0].owner, frame->m_hWnd);
  EXPECT_FALSE(shownBoxes[0].ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(frame->m_hWnd));
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"big.bmp"});
  EXPECT_NE(TempFolder::readFile(folder.file("big.bmp")).size(), 3u);
}

// A file that cannot be written (another program holds it, or it is
// read-only) is named with the system's reason and the save dialog comes
// back: the user's file stays as it was, byte for byte, nothing is left
// beside it, and the scan goes whole to the next name chosen.
TEST_F(LargeScan, FailedSaveSaysWhyAndTheNextNameGetsTheScan) {
  struct Case {
    const char* what;
    bool held;
  };
  const Case cases[] = {{"held by another program", true}, {"read-only", false}};
  const std::vector<unsigned char> old = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string takenName = c.held ? "held.bmp" : "locked.bmp", freeName = c.held ? "free1.bmp" : "free2.bmp";
    const std::string taken = folder.file(takenName), free = folder.file(freeName);
    TempFolder::writeFile(taken, old);
    HANDLE viewer = INVALID_HANDLE_VALUE;
    if (c.held) {
      viewer = CreateFileA(taken.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    } else {
      ASSERT_TRUE(SetFileAttributesA(taken.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    typed = {takenName, freeName};
    dialogs = 0;
    boxes.clear();
    EXPECT_TRUE(scan(0));
    if (viewer != INVALID_HANDLE_VALUE) CloseHandle(viewer);
    SetFileAttributesA(taken.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dialogs, 2u);
    // Another program's handle, or the read-only file, each with its own
    // advice.
    const std::string said =
        "Could not save the scan as " + taken +
        (c.held ? " (Sharing violation). Another program uses the file: close that program."
                : " (Access denied). The file or its folder is read-only, or you may not write there: allow writing "
                  "there.") +
        " Then choose the name again, or another name or folder. Cancel discards the scan.";
    EXPECT_EQ(boxes, std::vector<std::string>{said});
    if (c.held) screenshotOfBox(said, "kiv-large-scan-not-saved.bmp");
    EXPECT_EQ(TempFolder::readFile(taken), old);
    EXPECT_TRUE(temporaryFiles().empty()) << testing::PrintToString(temporaryFiles());
    ASSERT_FALSE(doc->desktop.IsEmpty());
    CImage* page = lastStack()->GetFirstPage();
    EXPECT_EQ(std::string(page->path), free);
    EXPECT_EQ(page->linked, 1);
    BITMAPINFOHEADER header = {};
    ASSERT_GE(IMGLOW_get_fileinfo(free.c_str(), &header), 0);
    EXPECT_EQ(header.biWidth, 200);
    EXPECT_EQ(header.biHeight, 100);
    EXPECT_TRUE(pageFiles(desktopFolder()).empty());
  }
}

// The Desktop folder's disk is full once, as the reduced copy of a large
// scan is put in place: the message says why, the choices come back with
// the scan still there, and the next try makes the page.
int failedPageMoves = 0;
using MoveFileExProc = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
MoveFileExProc realMoveFileEx = nullptr;
BOOL WINAPI moveFailingOnce(LPCSTR from, LPCSTR to, DWORD flags) {
  const std::string target = to ? to : "";
  if (failedPageMoves == 0 && target.size() > 4 && target.substr(target.size() - 4) == ".xxx") {
    ++failedPageMoves;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return realMoveFileEx(from, to, flags);
}

TEST_F(LargeScan, FailedReducedCopyKeepsTheScanAndOffersTheChoicesAgain) {
  failedPageMoves = 0;
  void* previous = nullptr;
  patchImport("MoveFileExA", reinterpret_cast<void*>(moveFailingOnce), &previous);
  ASSERT_NE(previous, nullptr);
  realMoveFileEx = reinterpret_cast<MoveFileExProc>(previous);
  boxes.clear();
  const BOOL completed = scan(1);
  void* patched = nullptr;
  patchImport("MoveFileExA", previous, &patched);
  EXPECT_EQ(failedPageMoves, 1);
  EXPECT_TRUE(completed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not save the reduced copy of the scan as " + desktopFolder() +
                         "\\img00002.xxx (Disk full). The disk is full: make room on it. Then choose again. Cancel "
                         "discards the scan.");
  screenshotOfBox(boxes[0], "kiv-reduced-scan-not-saved.bmp");
  ASSERT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
  CImage* page = lastStack()->GetFirstPage();
  EXPECT_EQ(page->large, 0);
  EXPECT_EQ(lookAt(std::string(page->path)).width, 100);
  // The scan's own file went once its copy was saved.
  EXPECT_EQ(pageFiles(desktopFolder()), std::vector<std::string>{std::string(page->path)});
  EXPECT_TRUE(temporaryFiles().empty()) << testing::PrintToString(temporaryFiles());
}

// Calls that succeed may leave a last error of their own behind; here the
// calls a failure's clean-up makes (the wait cursor's return, the deletion
// of a temporary file, a handle's close) always do.
struct NoisyCleanUp {
  using SetCursorProc = HCURSOR(WINAPI*)(HCURSOR);
  using DeleteFileProc = BOOL(WINAPI*)(LPCSTR);
  using CloseHandleProc = BOOL(WINAPI*)(HANDLE);
  static constexpr DWORD kNoise = ERROR_INVALID_WINDOW_HANDLE;
  static SetCursorProc& setCursor() {
    static SetCursorProc real = nullptr;
    return real;
  }
  static DeleteFileProc& deleteFile() {
    static DeleteFileProc real = nullptr;
    return real;
  }
  static CloseHandleProc& closeHandle() {
    static CloseHandleProc real = nullptr;
    return real;
  }
  static HCURSOR WINAPI noisySetCursor(HCURSOR cursor) {
    const HCURSOR previous = setCursor()(cursor);
    SetLastError(kNoise);
    return previous;
  }
  static BOOL WINAPI noisyDeleteFile(LPCSTR path) {
    const BOOL done = deleteFile()(path);
    if (done) SetLastError(kNoise);
    return done;
  }
  static BOOL WINAPI noisyCloseHandle(HANDLE handle) {
    const BOOL done = closeHandle()(handle);
    if (done) SetLastError(kNoise);
    return done;
  }
  NoisyCleanUp() {
    patch("SetCursor", reinterpret_cast<void*>(noisySetCursor), reinterpret_cast<void**>(&setCursor()));
    patch("DeleteFileA", reinterpret_cast<void*>(noisyDeleteFile), reinterpret_cast<void**>(&deleteFile()));
    patch("CloseHandle", reinterpret_cast<void*>(noisyCloseHandle), reinterpret_cast<void**>(&closeHandle()));
  }
  ~NoisyCleanUp() {
    void* ours = nullptr;
    patchImport("SetCursor", reinterpret_cast<void*>(setCursor()), &ours);
    patchImport("DeleteFileA", reinterpret_cast<void*>(deleteFile()), &ours);
    patchImport("CloseHandle", reinterpret_cast<void*>(closeHandle()), &ours);
  }
  static void patch(const char* name, void* ours, void** real) {
    void* previous = nullptr;
    patchImport(name, ours, &previous);
    ASSERT_NE(previous, nullptr) << name;
    *real = previous;
  }
};

// A folder that the user may not write to: no file can be made in it, and
// none moved into it, as the system refuses both ("access denied"). Reading
// its files is as before. A temporary name asked for there comes back as
// Wine gives it for such a folder: a number, but no file made.
struct UnwritableFolder {
  using TempNameProc = UINT(WINAPI*)(LPCSTR, LPCSTR, UINT, LPSTR);
  using CreateFileProc = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  using MoveFileExProc = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
  static std::string& folder() {
    static std::string path;
    return path;
  }
  static TempNameProc& tempName() {
    static TempNameProc real = nullptr;
    return real;
  }
  static CreateFileProc& createFile() {
    static CreateFileProc real = nullptr;
    return real;
  }
  static MoveFileExProc& moveFile() {
    static MoveFileExProc real = nullptr;
    return real;
  }
  static bool inside(const char* path) {
    char full[MAX_PATH] = "";
    if (!path || !GetFullPathNameA(path, MAX_PATH, full, nullptr)) return false;
    const std::string file = full;
    const size_t slash = file.find_last_of('\\');
    return slash != std::string::npos && _stricmp(file.substr(0, slash).c_str(), folder().c_str()) == 0;
  }
  static UINT WINAPI refusingTempName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name) {
    std::string within = path ? path : "";
    while (!within.empty() && within.back() == '\\') within.pop_back();
    if (inside((within + "\\x").c_str())) {
      const UINT number = 0x5a3c;
      std::snprintf(name, MAX_PATH, "%s\\%.3s%x.tmp", within.c_str(), prefix ? prefix : "", number);
      SetLastError(ERROR_ACCESS_DENIED);
      return number;
    }
    return tempName()(path, prefix, unique, name);
  }
  static HANDLE WINAPI refusingCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                          DWORD disposition, DWORD flags, HANDLE model) {
    // Opening a file that is not there fails as it would anywhere.
    const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    const bool writesExisting = (access & GENERIC_WRITE) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    if (inside(path) && (creates || writesExisting)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    return createFile()(path, access, share, security, disposition, flags, model);
  }
  static BOOL WINAPI refusingMoveFile(LPCSTR from, LPCSTR to, DWORD flags) {
    if (inside(to)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    return moveFile()(from, to, flags);
  }
  explicit UnwritableFolder(const std::string& path) {
    char full[MAX_PATH] = "";
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    folder() = full;
    NoisyCleanUp::patch("GetTempFileNameA", reinterpret_cast<void*>(refusingTempName),
                        reinterpret_cast<void**>(&tempName()));
    NoisyCleanUp::patch("CreateFileA", reinterpret_cast<void*>(refusingCreateFile),
                        reinterpret_cast<void**>(&createFile()));
    NoisyCleanUp::patch("MoveFileExA", reinterpret_cast<void*>(refusingMoveFile),
                        reinterpret_cast<void**>(&moveFile()));
  }
  ~UnwritableFolder() {
    void* ours = nullptr;
    patchImport("GetTempFileNameA", reinterpret_cast<void*>(tempName()), &ours);
    patchImport("CreateFileA", reinterpret_cast<void*>(createFile()), &ours);
    patchImport("MoveFileExA", reinterpret_cast<void*>(moveFile()), &ours);
  }
};

// Every message that gives a reason for a file gives the error of the call
// that failed, though the calls after it leave another one behind; where
// that call sets none, the reason the program knows. The advice fits the
// reason: a folder that may not be written, a file another program holds,
// the image library's own failure.
TEST_F(LargeScan, FileMessagesGiveTheFailingCallsOwnReason) {
  const std::string desktop = longPathOf(desktopFolder());
  const std::string refused = " (Access denied). The file or its folder is read-only, or you may not write there: "
                              "allow writing there.";
  const std::string held = " (Sharing violation). Another program uses the file: close that program.";
  const std::string library = " (the image library could not write the image, error -4).";
  std::string scanned, page;
  HANDLE holder = INVALID_HANDLE_VALUE;
  std::unique_ptr<UnwritableFolder> unwritable;
  std::unique_ptr<RefusingFolder> refusing;
  std::string refusedTarget;
  ScannerUser user;
  // A large scan whose dialog the user answers with choice, and then
  // cancels when it comes back.
  const auto addLargeScan = [&](int choice, const std::function<void()>& beforeAdding = nullptr) {
    char name[MAX_PATH] = "";
    ASSERT_TRUE(app.MakeImageFileName(name));
    scanned = name;
    writeImage(scanned, 200, 100, IMAGE_FORMAT_BMP);
    if (beforeAdding) beforeAdding();
    user.largeChoice = choice;
    user.start();
    doc->AddScannedImage(scanned.c_str(), 0);
  };
  const auto importedPage = [&] {
    writeImage(folder.file("PHOTO.BMP"), 30, 20, IMAGE_FORMAT_BMP);
    ASSERT_TRUE(doc->ImportImageFile(folder.file("PHOTO.BMP").c_str(), "Photo.bmp", 0));
    page = std::string(lastStack()->GetFirstPage()->path);
  };
  const auto hold = [&](const std::string& file, DWORD share) {
    holder = CreateFileA(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << file;
  };
  struct Row {
    const char* what;
    std::function<void()> run;
    std::function<std::string()> said;
    const char* shot;
  };
  const Row rows[] = {
      {"large scan saved over a file another program holds",
       [&] {
         TempFolder::writeFile(folder.file("held.bmp"), {'o', 'l', 'd'});
         hold(folder.file("held.bmp"), FILE_SHARE_READ);
         typed = {"held.bmp"};
         addLargeScan(0);
       },
       [&] {
         return "Could not save the scan as " + folder.file("held.bmp") + held +
                " Then choose the name again, or another name or folder. Cancel discards the scan.";
       }, nullptr},
      {"large scan saved into a folder that may not be written",
       [&] {
         CreateDirectoryA(folder.file("Locked").c_str(), nullptr);
         unwritable = std::make_unique<UnwritableFolder>(folder.file("Locked"));
         typed = {"Locked\\big.bmp"};
         addLargeScan(0);
       },
       [&] {
         return "Could not save the scan as " + folder.file("Locked\\big.bmp") + refused +
                " Then choose the name again, or another name or folder. Cancel discards the scan.";
       }, nullptr},
      {"large scan saved into a real folder that refuses new files",
       [&] {
         refusing = std::make_unique<RefusingFolder>();
         if (refusing->made()) {
           refusedTarget = refusing->file("big1");
         } else {
           std::printf("[   NOTE   ] %s: a stand-in refuses the folder's files instead\n", refusing->why().c_str());
           CreateDirectoryA(folder.file("Refusing").c_str(), nullptr);
           unwritable = std::make_unique<UnwritableFolder>(folder.file("Refusing"));
           refusedTarget = folder.file("Refusing\\big1");
         }
         typed = {refusedTarget};
         addLargeScan(0);
       },
       [&] {
         return "Could not save the scan as " + refusedTarget + ".bmp" + refused +
                " Then choose the name again, or another name or folder. Cancel discards the scan.";
       }, "kiv-scan-folder-refused.bmp"},
      {"reduced copy in a Desktop folder that may not be written",
       [&] {
         unwritable = std::make_unique<UnwritableFolder>(desktopFolder());
         addLargeScan(1);
       },
       [&] {
         return "Could not save the reduced copy of the scan as " + desktop + "\\img00002.xxx" + refused +
                " Then choose again. Cancel discards the scan.";
       }, "kiv-reduced-scan-refused.bmp"},
      {"reduced copy that the image library fails to write",
       [&] { addLargeScan(1, [&] { WritePrivateProfileStringA("Faults", "NextSave", "-4", settings.c_str()); }); },
       [&] {
         return "Could not save the reduced copy of the scan as " + desktop + "\\img00002.xxx" + library +
                " Then choose again. Cancel discards the scan.";
       }, nullptr},
      {"page written back while another program holds it",
       [&] {
         importedPage();
         ASSERT_TRUE(lastStack()->RotateRight());
         hold(page, FILE_SHARE_READ | FILE_SHARE_WRITE);
         EXPECT_FALSE(doc->OnSaveDocument(app.archivePath));
       },
       [&] { return "Could not save the desktop: the file " + longPathOf(page) + " could not be written" + held + " Then try again."; }, nullptr},
      {"page written back that the image library fails to write",
       [&] {
         importedPage();
         ASSERT_TRUE(lastStack()->RotateRight());
         WritePrivateProfileStringA("Faults", "NextSave", "-4", settings.c_str());
         EXPECT_FALSE(doc->OnSaveDocument(app.archivePath));
       },
       [&] { return "Could not save the desktop: the file " + longPathOf(page) + " could not be written" + library + " Then try again."; }, "kiv-page-not-written.bmp"},
      {"copy of a damaged desktop file in a Desktop folder that may not be written",
       [&] {
         TempFolder::writeFile(std::string(app.archivePath), {1, 0});
         unwritable = std::make_unique<UnwritableFolder>(desktopFolder());
         EXPECT_FALSE(doc->OnOpenDocument(app.archivePath));
       },
       [&] {
         return "Could not load the desktop. An empty desktop will be opened. Could not keep a copy of the desktop "
                "file as " + desktop + "\\_DESKTOP.BAK" + refused +
                " The desktop file stays as it is, and changes to the desktop will not be saved. Close the program "
                "and start it again once the copy can be made.";
       }, "kiv-desktop-not-backed-up.bmp"},
      {"recycle bin emptied while another program holds a page's file",
       [&] {
         importedPage();
         doc->SelectOnly(lastStack());
         doc->DoRemove();
         hold(page, FILE_SHARE_READ);
         EXPECT_TRUE(doc->EmptyRecycleBin());
       },
       [&] {
         return "Could not delete the file " + longPathOf(page) + " of an image in the recycle bin" + held +
                " The image stays in the recycle bin: empty the bin again afterwards.";
       }, "kiv-bin-file-held.bmp"},
      {"scan whose file another program holds",
       [&] {
         char name[MAX_PATH] = "";
         ASSERT_TRUE(app.MakeImageFileName(name));
         scanned = name;
         writeImage(scanned, 20, 20, IMAGE_FORMAT_BMP);
         hold(scanned, 0);
         doc->AddScannedImage(scanned.c_str(), 0);
       },
       [&] {
         return "The scan cannot be added: its file " + longPathOf(scanned) + " cannot be opened" + held +
                " The scan stays in that file: load it with Load Image afterwards.";
       }, "kiv-scan-file-held.bmp"},
  };
  // Each message is shown once; the large scan's dialog is cancelled when
  // it comes back.
  const MessageBoxHandler recorder = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    user.largeChoice = -1;
    return IDOK;
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boxes.clear();
    dialogs = 0;
    {
      NoisyCleanUp noise;
      row.run();
      if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
      holder = INVALID_HANDLE_VALUE;
      unwritable.reset();
      refusing.reset();
      KillTimer(nullptr, user.timer);
      user.timer = 0;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{row.said()});
    if (row.shot && boxes.size() == 1) screenshotOfBox(boxes[0], row.shot);
    // Each row starts from an empty desktop.
    doc->DeleteContents();
    doc->UpdateAllViews(nullptr, kHintRelayout);
    for (const std::string& file : pageFiles(desktopFolder())) DeleteFileA(file.c_str());
    DeleteFileA(app.archivePath);
    DeleteFileA(settings.c_str());
    WritePrivateProfileStringA("Memory", "Limit", "40000", settings.c_str());
  }
  SetMessageBoxHandler(recorder);
}

// Another program opens each new file at once with full sharing (a virus
// scanner, an indexer): a scanned page, an imported page, a page written
// back, a large scan saved to a file and the copy of a damaged desktop
// archive are made all the same, each whole and without a message.
TEST_F(LargeScan, FilesThatAnotherProgramOpensAtOnceAreKept) {
  writeImage(folder.file("PHOTO.BMP"), 30, 20, IMAGE_FORMAT_BMP);
  struct Road {
    const char* name;
    std::function<void()> run;
    std::function<void()> check;  // of a page added by the road, when given
  };
  std::string scanned;
  const auto scanFile = [&](int width) {
    char name[MAX_PATH];
    ASSERT_TRUE(app.MakeImageFileName(name));
    scanned = name;
    writeImage(scanned, width, 30, IMAGE_FORMAT_BMP);
  };
  std::vector<unsigned char> damaged;
  const Road roads[] = {
      {"scanned page",
       [&] {
         scanFile(40);
         doc->AddScannedImage(scanned.c_str(), 0);
       },
       [&] {
         EXPECT_EQ(std::string(lastStack()->GetFirstPage()->path), scanned);
         EXPECT_EQ(lookAt(scanned).width, 40);
       }},
      // Its flush refused, the whole file is kept all the same.
      {"scanned page a viewer holds without sharing its writes",
       [&] {
         scanFile(44);
         HANDLE viewer = CreateFileA(scanned.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
         doc->AddScannedImage(scanned.c_str(), 0);
         CloseHandle(viewer);
       },
       [&] {
         EXPECT_EQ(std::string(lastStack()->GetFirstPage()->path), scanned);
         EXPECT_EQ(lookAt(scanned).width, 44);
       }},
      {"imported page", [&] { EXPECT_TRUE(doc->ImportImageFile(folder.file("PHOTO.BMP").c_str(), "Photo.bmp", 0)); },
       [&] { EXPECT_EQ(lookAt(std::string(lastStack()->GetFirstPage()->path)).width, 30); }},
      {"rotated page written back",
       [&] {
         auto* stack = static_cast<CImageGroup*>(doc->desktop.GetHead());
         const std::string page(stack->GetFirstPage()->path);
         ASSERT_TRUE(stack->RotateRight());
         EXPECT_TRUE(doc->OnSaveDocument(app.archivePath));
         const PageLook look = lookAt(page);
         EXPECT_EQ(look.width, 30);
         EXPECT_EQ(look.height, 40);
       },
       nullptr},
      {"large scan saved to a file", [&] { EXPECT_TRUE(scan(0)); },
       [&] {
         EXPECT_EQ(std::string(lastStack()->GetFirstPage()->path), folder.file("big.bmp"));
         BITMAPINFOHEADER header = {};
         ASSERT_GE(IMGLOW_get_fileinfo(folder.file("big.bmp").c_str(), &header), 0);
         EXPECT_EQ(header.biWidth, 200);
       }},
      {"large scan reduced", [&] { EXPECT_TRUE(scan(1)); },
       [&] {
         const std::string page(lastStack()->GetFirstPage()->path);
         EXPECT_EQ(page.substr(0, desktopFolder().size() + 4), desktopFolder() + "\\img");
         EXPECT_EQ(lookAt(page).width, 100);
         EXPECT_EQ(pageFiles(desktopFolder()).size(), 4u);
       }},
      {"copy of a damaged archive",
       [&] {
         damaged = {1, 0, 'k', 'd', 't'};
         TempFolder::writeFile(std::string(app.archivePath), damaged);
         EXPECT_FALSE(doc->OnOpenDocument(app.archivePath));
         ASSERT_EQ(boxes.size(), 1u);
         EXPECT_NE(boxes[0].find("_DESKTOP.BAK"), std::string::npos) << boxes[0];
         boxes.clear();
         EXPECT_EQ(TempFolder::readFile(std::string(app.desktopFolder) + "\\_DESKTOP.BAK"), damaged);
       },
       nullptr},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const INT_PTR before = doc->desktop.GetCount();
    boxes.clear();
    {
      FileIndexer indexer;
      road.run();
      EXPECT_FALSE(indexer.opened.empty());
    }
    EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
    if (road.check) {
      EXPECT_EQ(doc->desktop.GetCount(), before + 1);
      if (doc->desktop.GetCount() == before + 1) road.check();
    }
    EXPECT_TRUE(temporaryFiles().empty()) << testing::PrintToString(temporaryFiles());
  }
}

// The visible top-level windows of this thread besides the main window,
// each by its caption and class.
std::vector<std::string> otherShownWindows(HWND main) {
  struct Search {
    HWND main;
    std::vector<std::string> found;
  } search = {main, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if (window == s->main || !IsWindowVisible(window)) return TRUE;
        char caption[128] = "", name[64] = "";
        GetWindowTextA(window, caption, sizeof caption);
        GetClassNameA(window, name, sizeof name);
        s->found.push_back(std::string(caption) + " (" + name + ")");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A whole session as a user makes it: the Basic panel opened and the job
// changed in it, Scan, and a page too large for memory. At each question
// the user clicks the disabled scanner dialog (sooner or later); the
// reduced copy is refused (the Desktop folder may not be written), then
// the save to a file twice (that folder again, a file another program
// holds), and the third name takes the scan; every message is a real box.
// Then the session has ended with all its windows, the page is on the
// desktop, and the next New Scan opens one scanner dialog.
TEST_F(LargeScan, RefusedChoicesAfterAJobChangeEndTheSessionWithAllItsWindows) {
  constexpr int kBasicButton = 120, kColour = 153, kGray = 154;
  SetMessageBoxHandler(nullptr);
  const std::string held = folder.file("held.bmp");
  for (const int clickTick : {1, 4, 7}) {
    SCOPED_TRACE("click on the disabled dialog at tick " + std::to_string(clickTick));
    TempFolder::writeFile(held, {'o', 'l', 'd'});
    HANDLE viewer = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    typed = {"Desktop\\big.bmp", "held.bmp", "free.bmp"};
    dialogs = 0;
    auto unwritable = std::make_unique<UnwritableFolder>(desktopFolder());
    loadPaper(230, 230, 230);
    HWND dialog = nullptr;
    int step = 0, wait = 0, questions = 0, clicks = 0;
    std::vector<std::string> said;
    // The top of the dialog as the screen shows it before Scan, and how often
    // the screen showed something else there while a question waited.
    RECT dialogTop = {};
    std::vector<DWORD> dialogSeen;
    int hidden = 0;
    const auto dialogShown = [&] { return screenPixels(dialogTop) == dialogSeen; };
    const auto clickIn = [](HWND window, int id) { clickAtScreen(middleOf(windowArea(GetDlgItem(window, id)))); };
    Hand hand([&] {
      HWND basic = shownWindow("Basic Settings");
      switch (step) {
        case 0:
          dialog = shownWindow(kScannerDialog);
          if (!dialog) return;
          clickIn(dialog, kBasicButton);
          step = 1;
          return;
        case 1:
        case 2:
          // Grey, then colour again.
          if (!basic || ++wait < 5) return;
          clickIn(basic, step == 1 ? kGray : kColour);
          ++step;
          wait = 0;
          return;
        case 3:
          if (++wait < 5) return;
          dialogTop = windowArea(dialog);
          dialogTop.bottom = dialogTop.top + 24;
          dialogTop.right = dialogTop.left + 120;
          dialogSeen = screenPixels(dialogTop);
          PostMessageA(dialog, kFunButton, kPressScan, 0);
          step = 4;
          wait = 0;
          return;
        default:
          break;
      }
      if (HWND large = shownWindow("Scanning a large Image")) {
        if (++wait == clickTick) {
          clickIn(dialog, kBasicButton);
          ++clicks;
        }
        if (wait < 8) return;
        wait = 0;
        hidden += !dialogShown();
        SendDlgItemMessageA(large, ++questions == 1 ? IDC_LARGE_OPTION2 : IDC_LARGE_OPTION1, BM_CLICK, 0, 0);
        PostMessageA(large, WM_COMMAND, IDOK, 0);
        return;
      }
      if (HWND box = shownMessageBox()) {
        if (++wait < 4) return;
        wait = 0;
        hidden += !dialogShown();
        if (said.empty() && clickTick == 1) {
          RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
          saveScreenArea(screen, screenshotPath("kiv-scan-refusal-over-dialog.bmp"));
        }
        char text[512] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        said.push_back(text);
        // The folder may be written once the user has been told of it twice.
        if (said.size() == 2) unwritable.reset();
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      }
    });
    EXPECT_TRUE(doc->DoScan());
    CloseHandle(viewer);
    unwritable.reset();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(clicks, 2);
    // The main window never came over the dialog on the screen.
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(dialogs, 3u);
    ASSERT_EQ(said.size(), 3u) << testing::PrintToString(said);
    EXPECT_NE(said[0].find("reduced copy"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("(Access denied)"), std::string::npos) << said[1];
    EXPECT_NE(said[2].find("(Sharing violation)"), std::string::npos) << said[2];
    pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(IsTwainSessionOpen());
    EXPECT_EQ(otherShownWindows(frame->m_hWnd), std::vector<std::string>{});
    ASSERT_FALSE(doc->desktop.IsEmpty());
    EXPECT_EQ(std::string(lastStack()->GetFirstPage()->path), folder.file("free.bmp"));

    int scannerDialogs = 0;
    {
      Hand next([&] {
        if (scannerDialogs || !shownWindow(kScannerDialog)) return;
        for (const std::string& window : otherShownWindows(frame->m_hWnd))
          scannerDialogs += window.rfind(kScannerDialog, 0) == 0;
        PostMessageA(shownWindow(kScannerDialog), kFunButton, kPressClose, 0);
      });
      frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
    }
    EXPECT_EQ(scannerDialogs, 1);
    EXPECT_FALSE(IsTwainSessionOpen());
    EXPECT_EQ(otherShownWindows(frame->m_hWnd), std::vector<std::string>{});
    doc->DeleteContents();
    doc->UpdateAllViews(nullptr, kHintRelayout);
    DeleteFileA(folder.file("free.bmp").c_str());
  }
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

// kivrequest run against this process's main window; its output once it
// ended (this thread serves the program's side meanwhile).
struct Requester {
  PROCESS_INFORMATION process = {};
  HANDLE output = nullptr;
  bool started = false;
  std::string text;
  bool start(HWND main, const std::string& options) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&output, &write, &inherit, 0)) return false;
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write;
    std::string line = std::string("\"") + KIVREQUEST_EXE + "\" --window " +
                       std::to_string(reinterpret_cast<UINT_PTR>(main)) + " --timeout 60 " + options;
    started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(write);
    return started;
  }
  bool ended() const { return !started || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }
  std::string finish() {
    pumpUntil([this] { return ended(); }, 60000);
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(output, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  ~Requester() {
    if (started) {
      if (!ended()) TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    if (output) CloseHandle(output);
  }
};

TEST_F(DesktopScan, AnotherProgramsRequestIsAnsweredAndCompletedOnce) {
  loadPaper(255, 255, 255);
  Requester requester;
  ASSERT_TRUE(requester.start(frame->m_hWnd, "--scan --linger 300"));
  EXPECT_EQ(requester.finish(), "answer 1\ndone 1\n");
  EXPECT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
  EXPECT_EQ(doc->scanRequester, nullptr);
  EXPECT_TRUE(boxes.empty());
}

// The package's driver starts without a scanner linked, so a source that
// cannot open is made here by a work folder the engine cannot make.
TEST_F(DesktopScan, RequestThatCannotOpenTheSourceIsRefused) {
  TempFolder::writeFile(work.file("plain"), {'x'});
  WritePrivateProfileStringA("Path", "WorkPath", (work.file("plain") + "\\jobs\\").c_str(), driverIni().c_str());
  ScannerUser user;  // answers the engine's own word on it
  user.start();
  Requester requester;
  ASSERT_TRUE(requester.start(frame->m_hWnd, "--scan --linger 500"));
  EXPECT_EQ(requester.finish(), "answer 0\ndone 0\n");
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not access TWAIN scanner driver."});
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(doc->scanRequester, nullptr);
}

TEST_F(DesktopScan, SecondRequestDuringAScanIsRefusedAtOnce) {
  loadPaper(255, 255, 255);
  Requester first, second;
  // The user waits with Scan until the second program got its answer.
  HWND main = frame->m_hWnd;
  ScannerUser user;
  user.button = kPressScan;
  user.beforePress = [&](HWND) {
    if (!second.started) second.start(main, "--linger 300");
    return second.ended();
  };
  user.start();
  ASSERT_TRUE(first.start(main, "--linger 300"));
  EXPECT_EQ(first.finish(), "answer 1\ndone 1\n");
  EXPECT_EQ(second.finish(), "answer 0\ndone 0\n");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(stackTitles(), std::vector<std::string>{"Untitled 1"});
}

// Another program's request while a refused close left the session open
// tries the close again, as New Scan does: refused while the source still
// refuses, a scan once it gave way.
TEST_F(DesktopScan, RequestAfterARefusedCloseClosesTheSessionFirst) {
  FailingStart manager;
  ASSERT_NE(manager.previous, nullptr);
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCAN, 0);
  ASSERT_EQ(TheTwainSession().state, 4);
  boxes.clear();
  {
    Requester refused;
    ASSERT_TRUE(refused.start(frame->m_hWnd, "--scan --linger 300"));
    EXPECT_EQ(refused.finish(), "answer 0\ndone 0\n");
  }
  EXPECT_EQ(boxes, std::vector<std::string>{"The scanner could not be closed, so a new scan cannot start yet. Close "
                                            "the windows and messages of the scanner, then choose New Scan again."});
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_CLOSEDS), 2);
  EXPECT_EQ(doc->scanRequester, nullptr);
  manager.refuseClose = false;
  manager.enableFails = false;
  boxes.clear();
  // The enabled source asks to close at the scan loop's first message,
  // which a timer of this thread gives it.
  const UINT_PTR tick = SetTimer(nullptr, 0, 50, nullptr);
  Requester served;
  ASSERT_TRUE(served.start(frame->m_hWnd, "--scan --linger 300"));
  EXPECT_EQ(served.finish(), "answer 1\ndone 1\n");
  KillTimer(nullptr, tick);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(manager.count(DAT_IDENTITY, MSG_OPENDS), 2);
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(doc->scanRequester, nullptr);
}

}  // namespace
