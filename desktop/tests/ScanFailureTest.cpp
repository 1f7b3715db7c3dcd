// A scan that fails in the desktop: the scanner's cable comes off during the
// page, under the real source manager, data source, engine, driver and
// emulated scanner, with Scan pressed in the scanner dialog as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesktopScanFixture.h"
#include "DesktopScanSupport.h"
#include "ImageGroup.h"
#include "KivDoc.h"
#include "MainFrameSupport.h"

namespace {

class ScanFailure : public DesktopScanFixture {
 protected:
  // The files of the Desktop folder that could hold a page.
  std::vector<std::string> desktopPageFiles() const {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(app.desktopFolder) + "\\img*.xxx").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do files.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
  }
  // One sheet in the feeder and Scan pressed once the dialog shows, with
  // the cable coming off at the sensor's line `detachAt` (0: it stays on).
  BOOL scanOnce(DWORD detachAt, ScannerUser& user) {
    KestEmptyFeeder();
    EXPECT_TRUE(loadTestSheet(8.5, 2.5, 200, 200, 200)) << KestLastError();
    user.button = kPressScan;
    user.beforePress = [detachAt](HWND) {
      KestDetachAfterLines(detachAt);
      return true;
    };
    user.start();
    return doc->DoScan();
  }
};

// The scanner lost at a middle line and at the last lines of the page: the
// user is told, no stack comes and no page file stays behind, the session
// ends as after any page that was not done, and once the scanner is back
// the next New Scan gives a stack.
TEST_F(ScanFailure, AScannerLostDuringThePageAddsNoPageAndTheNextScanWorks) {
  // The lines the sensor gives for a whole page of this job.
  DWORD total = 0;
  {
    ScannerUser user;
    ASSERT_TRUE(scanOnce(0, user));
    total = KestDetachAfterLines(0);
    ASSERT_GT(total, 100u);
  }
  ASSERT_EQ(doc->desktop.GetCount(), 1);
  const struct {
    const char* name;
    DWORD line;
  } moments[] = {{"a middle line", total / 2}, {"the last lines", total - 5}};
  for (const auto& moment : moments) {
    SCOPED_TRACE(std::string(moment.name) + " of " + std::to_string(total));
    const INT_PTR stacks = doc->desktop.GetCount();
    const std::vector<std::string> files = desktopPageFiles();
    ScannerUser user;
    EXPECT_FALSE(scanOnce(moment.line, user));
    KestDetachAfterLines(0);
    EXPECT_TRUE(user.pressed);
    EXPECT_FALSE(KestIsAttached());
    ASSERT_EQ(user.engineBoxes.size(), 1u);
    EXPECT_NE(user.engineBoxes[0].find("No response from scanner."), std::string::npos) << user.engineBoxes[0];
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(doc->desktop.GetCount(), stacks);
    EXPECT_EQ(desktopPageFiles(), files);
    EXPECT_EQ(TheTwainSession().state, 1);
    EXPECT_EQ(shownWindow(kScannerDialog), nullptr);

    // Back again: New Scan and Scan give the next stack.
    KestSetAttached(TRUE);
    ScannerUser again;
    EXPECT_TRUE(scanOnce(0, again));
    EXPECT_TRUE(again.engineBoxes.empty()) << testing::PrintToString(again.engineBoxes);
    ASSERT_EQ(doc->desktop.GetCount(), stacks + 1);
    ASSERT_EQ(lastStack()->GetPageCount(), 1);
    EXPECT_NE(GetFileAttributesA(lastStack()->GetFirstPage()->path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(desktopPageFiles().size(), files.size() + 1);
  }
}

// A scanner that gives no lines when the session starts: the source tells
// the user why and fails its enable with the condition that says so, and
// the program adds no box of its own; once the scanner is well, New Scan
// gives a stack.
TEST_F(ScanFailure, AScannerThatGivesNoLinesIsToldOnceByTheSource) {
  const INT_PTR stacks = doc->desktop.GetCount();
  const std::vector<std::string> files = desktopPageFiles();
  KestEmptyFeeder();
  ASSERT_TRUE(loadTestSheet(8.5, 2.5, 200, 200, 200)) << KestLastError();
  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  ScannerUser user;
  user.button = kPressScan;
  user.start();
  EXPECT_FALSE(doc->DoScan());
  KestSetFaults(0);
  EXPECT_FALSE(user.pressed);
  ASSERT_EQ(user.shownBoxes.size(), 1u);
  EXPECT_NE(user.shownBoxes[0].text.find("No response from scanner."), std::string::npos)
      << user.shownBoxes[0].text;
  EXPECT_EQ(user.shownBoxes[0].owner, frame->m_hWnd);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(doc->desktop.GetCount(), stacks);
  EXPECT_EQ(desktopPageFiles(), files);

  ScannerUser again;
  EXPECT_TRUE(scanOnce(0, again));
  EXPECT_TRUE(again.engineBoxes.empty()) << testing::PrintToString(again.engineBoxes);
  EXPECT_EQ(doc->desktop.GetCount(), stacks + 1);
}

// The window's shot with the pointer the program shows drawn in where it
// is; the screen is repainted afterwards.
void saveShotWithPointer(HWND window, const std::string& path) {
  CURSORINFO cursor = {};
  cursor.cbSize = sizeof cursor;
  ICONINFO info = {};
  HDC screen = GetDC(nullptr);
  const bool drawn = GetCursorInfo(&cursor) && cursor.hCursor && GetIconInfo(cursor.hCursor, &info) &&
                     DrawIconEx(screen, cursor.ptScreenPos.x - int(info.xHotspot),
                                cursor.ptScreenPos.y - int(info.yHotspot), cursor.hCursor, 0, 0, 0, nullptr, DI_NORMAL);
  ReleaseDC(nullptr, screen);
  saveWindowShot(window, path);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (drawn) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

// The main window as another program and the user meet it while the scan
// starts, from a thread of its own: a message sent every 150 ms and timed,
// with the cursor the program shows. Once the driver has spoken to the
// scanner (it then waits for lines), the window is invalidated, and a click
// on the File menu, Esc, a click posted to the New Scan button and another
// program's scan request are made; the shot and the New Scan button's look
// are taken meanwhile. A menu that opens is noted and closed.
struct StartWatch {
  HWND main = nullptr;
  HWND scanButton = nullptr;
  POINT fileMenu = {};
  std::string shot;
  volatile LONG stop = 0;

  int answered = 0, waitCursors = 0;
  DWORD longestAnswerMs = 0;
  bool inputMade = false, repainted = false, menuOpened = false;
  std::vector<DWORD> buttonLook;
  LRESULT requestAnswer = -1;
  DWORD requestAnswerMs = 0;
  static LONG doneMessages;

  static LRESULT CALLBACK requesterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KIV_SCAN_DONE) ++doneMessages;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // This thread's messages for a while.
  static void pumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    for (DWORD passed; (passed = GetTickCount() - start) < ms;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
  }
  void makeInput(HWND requester) {
    inputMade = true;
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    pumpFor(500);
    repainted = !GetUpdateRect(main, nullptr, FALSE) && !GetUpdateRect(scanButton, nullptr, FALSE);
    RECT button = {};
    GetWindowRect(scanButton, &button);
    buttonLook = screenPixels(button);
    saveShotWithPointer(main, screenshotPath(shot));
    clickAtScreen(fileMenu);
    typeKey(VK_ESCAPE);
    PostMessageA(scanButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(scanButton, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    const DWORD sent = GetTickCount();
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(main, WM_KIV_SCAN_REQUEST, reinterpret_cast<WPARAM>(requester), 0, SMTO_NORMAL, 10000,
                            &answer))
      requestAnswer = LRESULT(answer);
    requestAnswerMs = GetTickCount() - sent;
  }
  static DWORD WINAPI run(void* parameter) {
    auto& watch = *static_cast<StartWatch*>(parameter);
    WNDCLASSA type = {};
    type.lpfnWndProc = requesterProc;
    type.lpszClassName = "KestStartWatchRequester";
    RegisterClassA(&type);
    // Never reached by the driver's broadcasts, which this thread would
    // hold up between its messages.
    HWND requester = CreateWindowA(type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const HCURSOR waitCursor = LoadCursorA(nullptr, IDC_WAIT);
    bool driverSeen = false;
    while (!watch.stop) {
      const DWORD sent = GetTickCount();
      DWORD_PTR result = 0;
      const bool answered = SendMessageTimeoutA(watch.main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
      watch.longestAnswerMs = std::max(watch.longestAnswerMs, GetTickCount() - sent);
      watch.answered += answered;
      CURSORINFO cursor = {};
      cursor.cbSize = sizeof cursor;
      if (GetCursorInfo(&cursor) && cursor.hCursor == waitCursor) ++watch.waitCursors;
      // A round after the driver began: the system's clock for queued input
      // may be a tick behind the one the wait read at its start.
      if (!watch.inputMade && driverSeen) watch.makeInput(requester);
      driverSeen = driverSeen || KestLogCount() > 0;
      GUITHREADINFO gui = {};
      gui.cbSize = sizeof gui;
      if (GetGUIThreadInfo(GetWindowThreadProcessId(watch.main, nullptr), &gui) && (gui.flags & GUI_INMENUMODE)) {
        watch.menuOpened = true;
        SendMessageTimeoutA(watch.main, WM_CANCELMODE, 0, 0, SMTO_NORMAL, 10000, &result);
      }
      pumpFor(150);
    }
    DestroyWindow(requester);
    return 0;
  }
};
LONG StartWatch::doneMessages = 0;

// The New Scan button of the command bar, pressed and let go by the user's
// hand; the command runs in the loop that takes the release.
void pressAndRelease(HWND button) {
  RECT area = {};
  GetWindowRect(button, &area);
  SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof input);
  pumpUntil([] { return false; }, 200);
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

// A scanner that gives no lines keeps the start waiting for the driver's
// whole device wait. Meanwhile the main window is repainted and answers
// other programs at once, the wait cursor shows, and the New Scan button
// that started it looks let go; a click, a key and a posted click made
// meanwhile do nothing afterwards, another program's scan request is
// refused at once without a second session, and the source's one box
// comes once the start is over.
TEST_F(ScanFailure, TheProgramStaysAliveWhileAScannerThatGivesNoLinesIsFoundOut) {
  const DWORD deviceWaitMs = 2500;
  WritePrivateProfileStringA("Driver", "Device Timeout", std::to_string(deviceWaitMs).c_str(), driverIni().c_str());
  KestEmptyFeeder();
  ASSERT_TRUE(loadTestSheet(8.5, 2.5, 200, 200, 200)) << KestLastError();
  const HWND main = frame->m_hWnd;
  const HWND scanButton = frame->commandBar.buttons[0].m_hWnd;
  ASSERT_EQ(frame->commandBar.buttons[0].commandId, ID_FILE_NEW_SCAN);
  SetForegroundWindow(main);
  SetCursorPos(0, 0);
  pumpUntil([] { return false; }, 200);
  RECT buttonArea = {};
  GetWindowRect(scanButton, &buttonArea);
  const std::vector<DWORD> letGo = screenPixels(buttonArea);
  RECT fileItem = {};
  GetMenuItemRect(main, GetMenu(main), 0, &fileItem);

  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  KestClearLog();
  StartWatch::doneMessages = 0;
  StartWatch watch;
  watch.main = main;
  watch.scanButton = scanButton;
  watch.fileMenu = {(fileItem.left + fileItem.right) / 2, (fileItem.top + fileItem.bottom) / 2};
  watch.shot = "kiv-scan-start-waiting.bmp";
  ScannerUser user;
  user.start();
  const DWORD started = GetTickCount();
  HANDLE thread = CreateThread(nullptr, 0, StartWatch::run, &watch, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  pressAndRelease(scanButton);
  // Once the driver has spoken to the scanner, the session back at its
  // start means the New Scan command has returned.
  const bool ended = pumpUntil([] { return KestLogCount() > 0 && TheTwainSession().state == 1; }, 20000);
  const DWORD endedAfter = GetTickCount() - started;
  // Whatever of the input was left is taken now, as the program's loop would.
  pumpUntil([] { return false; }, 300);
  watch.stop = 1;
  pumpUntil([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 5000);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  KestSetFaults(0);
  SetCursorPos(0, 0);

  ASSERT_TRUE(ended);
  EXPECT_GE(endedAfter, deviceWaitMs);
  EXPECT_GE(watch.answered, 8);
  EXPECT_LT(watch.longestAnswerMs, 2000u);
  EXPECT_GE(watch.waitCursors, 5);
  EXPECT_TRUE(watch.inputMade);
  EXPECT_TRUE(watch.repainted);
  EXPECT_TRUE(watch.buttonLook == letGo) << "the New Scan button looks pressed during the wait";
  EXPECT_EQ(watch.requestAnswer, 0);
  EXPECT_LT(watch.requestAnswerMs, 2000u);
  EXPECT_EQ(StartWatch::doneMessages, 0);
  ASSERT_EQ(user.shownBoxes.size(), 1u);
  EXPECT_NE(user.shownBoxes[0].text.find("No response from scanner."), std::string::npos) << user.shownBoxes[0].text;
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_FALSE(watch.menuOpened);
  EXPECT_EQ(TheTwainSession().state, 1);
  int initialisations = 0;
  for (DWORD i = 0, n = KestLogCount(); i < n; ++i) {
    KestLogEntry entry{};
    KestGetLogEntry(i, &entry, nullptr, 0);
    initialisations += entry.kind == KEST_LOG_LINK;
  }
  EXPECT_EQ(initialisations, 1);
}

}  // namespace
