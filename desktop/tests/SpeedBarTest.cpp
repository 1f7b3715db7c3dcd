// The speed bar beside the main frame, its buttons over a scan of the
// test's own, and the web link with the shell answered by the test.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DesktopViewFixture.h"
#include "HelpSeam.h"
#include "ScreenShot.h"
#include "ShellSeam.h"
#include "SpeedBar.h"

namespace {

// Records what a command's update handler asked for.
struct EnableProbe : CCmdUI {
  // The base class is not called, so the probe needs no menu or control behind it; DoUpdate routes
  // the update to the handler and the answer lands in the two fields.
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  // -1 is neither TRUE nor FALSE, so a handler that does not answer cannot pass for one that did.
  BOOL enabled = -1;
  int checked = -1;
};

// Swaps the scan behind the buttons for a lambda, so a test runs the second step of a command
// without a scanner. Tests write the profile values before openFrame, and set scanCompletes and
// pageFileMissing before press.
class SpeedBar : public DesktopView {
 protected:
  void SetUp() override {
    DesktopView::SetUp();
    app.WriteProfileInt("General", "KIVSplashTimeout", -1);
    // The count goes up before the outcome is decided, so a cancelled scan counts too. Returning
    // FALSE stands for the cancelled scan and leaves the document untouched.
    previousScanner = SetSpeedBarScanner([this](CKivDoc* scanned) {
      ++scans;
      if (!scanCompletes) return FALSE;
      // A page as a completed scan leaves it: a new stack, the selection.
      writePage(folder.file("scan.bmp"), 170, 220, RGB(255, 255, 255), RGB(0, 0, 0));
      auto* stack = new CImageGroup("Scan", new CImage("Scan", folder.file("scan.bmp").c_str(), 1, 0, 0, kNoImage), 0);
      // Deleted after the page object has been built from its path: the scan still counts as
      // completed and the stack exists, so the failure surfaces in the step that needs the pixels.
      if (pageFileMissing) DeleteFileA(folder.file("scan.bmp").c_str());
      scanned->AddStack(stack);
      // The OCR test finds the new stack through GetFirstSelected, so it has to be the selection.
      scanned->SelectOnly(stack);
      return TRUE;
    });
  }
  void TearDown() override {
    // The lambda holds this fixture's pointer, so it is taken out before the fixture goes away.
    SetSpeedBarScanner(previousScanner);
    DesktopView::TearDown();
  }
  // Reaches through frame, so it is valid between openFrame and the destruction of the frame.
  CSpeedBar& bar() { return frame->speedBar; }
  // SendMessage returns after the handler has finished, scan and second step included, so
  // expectations can follow directly.
  void press(UINT command) { bar().SendMessage(WM_COMMAND, command); }
  RECT barRect() {
    RECT r = {};
    bar().GetWindowRect(&r);
    return r;
  }

  SpeedBarScanner previousScanner;
  int scans = 0;
  bool scanCompletes = true;
  bool pageFileMissing = false;
};

TEST_F(SpeedBar, ToolWindowInTheTopRightCornerThatItsCloseBoxOnlyHides) {
  app.WriteProfileInt("MainFrame", "SpeedBar", 1);
  openFrame();
  ASSERT_TRUE(bar().m_hWnd);
  EXPECT_TRUE(bar().IsWindowVisible());
  char title[64] = {};
  GetWindowTextA(bar().m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "Speed Bar");
  const LONG style = GetWindowLongA(bar().m_hWnd, GWL_STYLE), ex = GetWindowLongA(bar().m_hWnd, GWL_EXSTYLE);
  // Comparing with the whole mask demands all three bits; a test for non-zero would pass with one
  // of them.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & WS_CHILD, 0);
  EXPECT_EQ(ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  // Without an owner, Windows does not disable, hide or destroy the bar along with the frame. That
  // is why the end of this test checks those links one by one.
  EXPECT_EQ(GetWindow(bar().m_hWnd, GW_OWNER), nullptr);
  EXPECT_NE(GetClassLongPtrA(bar().m_hWnd, GCLP_HICON), 0u);
  EXPECT_EQ(GetClassLongPtrA(bar().m_hWnd, GCLP_HCURSOR), 0u);
  EXPECT_EQ(GetClassLongPtrA(bar().m_hWnd, GCLP_HBRBACKGROUND), 0u);

  const int b = GetSystemMetrics(SM_CXBORDER), bh = GetSystemMetrics(SM_CYBORDER);
  const RECT placed = barRect();
  // With a screen 1920 wide and borders of 1, the bar is 173 wide and starts at 1920 - 173 + 1 =
  // 1748. Its right border falls just off the screen, as the top border does at -1.
  EXPECT_EQ(placed.left, GetSystemMetrics(SM_CXSCREEN) - (2 * b + 171) + b);
  EXPECT_EQ(placed.top, -bh);
  EXPECT_EQ(placed.right - placed.left, 2 * b + 171);
  EXPECT_EQ(placed.bottom - placed.top, GetSystemMetrics(SM_CYCAPTION) + bh + 49);

  // The buttons: bar 59392 from toolbar 302.
  EXPECT_EQ(bar().buttonBar.GetDlgCtrlID(), 59392);
  // An assertion that stops the test, since the loop reads the items by index. The ids run on
  // without gaps: 33024 to 33027.
  ASSERT_EQ(bar().buttonBar.GetCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar().buttonBar.GetItemID(i), 33024u + i);

  // Default handling of WM_CLOSE would destroy the window, but the view command further down has
  // to show this same one again.
  bar().SendMessage(WM_CLOSE);
  ASSERT_TRUE(IsWindow(bar().m_hWnd));
  EXPECT_FALSE(bar().IsWindowVisible());
  EnableProbe state;
  state.m_nID = ID_VIEW_SPEEDBAR;
  state.DoUpdate(frame, FALSE);
  EXPECT_EQ(state.checked, 0);
  // What the user left is what the next start shows.
  frame->SendMessage(WM_QUERYENDSESSION);
  // The default of -1 keeps a value that was not written apart from a stored 0.
  EXPECT_EQ(app.GetProfileInt("MainFrame", "SpeedBar", -1), 0u);

  frame->SendMessage(WM_COMMAND, ID_VIEW_SPEEDBAR);
  EXPECT_TRUE(bar().IsWindowVisible());
  const RECT again = barRect();
  // Hiding and showing again must not move the bar from its corner.
  EXPECT_TRUE(EqualRect(&again, &placed));
  state.DoUpdate(frame, FALSE);
  EXPECT_EQ(state.checked, 1);
  frame->SendMessage(WM_QUERYENDSESSION);
  EXPECT_EQ(app.GetProfileInt("MainFrame", "SpeedBar", -1), 1u);

  // Modal dialogs lock the bar together with the frame; the frame takes it
  // along.
  frame->EnableWindow(FALSE);
  EXPECT_FALSE(bar().IsWindowEnabled());
  frame->EnableWindow(TRUE);
  EXPECT_TRUE(bar().IsWindowEnabled());
  // The handle is copied first, because bar() cannot be used once the frame is destroyed. Clearing
  // frame afterwards keeps anyone from reaching through the dead pointer.
  HWND barWindow = bar().m_hWnd;
  frame->DestroyWindow();
  frame = nullptr;
  EXPECT_FALSE(IsWindow(barWindow));
}

// No profile value is written here, so this covers the default.
TEST_F(SpeedBar, StartsHiddenUnlessTheProfileSaysShown) {
  openFrame();
  ASSERT_TRUE(bar().m_hWnd);
  EXPECT_FALSE(bar().IsWindowVisible());
}

TEST_F(SpeedBar, TipsAreTheCommandsWholeStrings) {
  openFrame();
  const std::vector<std::pair<UINT, std::string>> tips = {{33024, "Scan and Print"},
                                                          {33025, "Scan and Copy Machine"},
                                                          {33026, "Scan and Fax"},
                                                          {33027, "Scan and Mail"},
                                                          {33028, "Scan to the Desktop"},
                                                          {33029, "Scan and preform OCR"},
                                                          {33030, "Scan and launch PhotoDeluxe"}};
  // Each id is asked once in the ANSI and once in the wide form of the notification, since a
  // tooltip control may send either. The zeroed structures make an unanswered request show as a
  // null lpszText, which is compared as an empty text.
  for (const auto& [id, text] : tips) {
    NMTTDISPINFOA ansi = {};
    ansi.hdr.hwndFrom = bar().buttonBar.m_hWnd;
    ansi.hdr.idFrom = id;
    ansi.hdr.code = TTN_NEEDTEXTA;
    bar().SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&ansi));
    EXPECT_EQ(std::string(ansi.lpszText ? ansi.lpszText : ""), text) << id;
    NMTTDISPINFOW wide = {};
    wide.hdr.idFrom = id;
    wide.hdr.code = TTN_NEEDTEXTW;
    bar().SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&wide));
    char back[80] = {};
    // A length of -1 converts the terminator as well, so back ends properly.
    WideCharToMultiByte(CP_ACP, 0, wide.lpszText ? wide.lpszText : L"", -1, back, sizeof back, nullptr, nullptr);
    EXPECT_EQ(std::string(back), text) << id;
  }
  // A tool given as a window answers with its control's id; id 0 not at all.
  NMTTDISPINFOA byWindow = {};
  // With TTF_IDISHWND, idFrom carries a window handle and the handler has to look up that window's
  // id, 59392 for the button bar. The expected text keeps the part after the line break, so the
  // string is not cut there.
  byWindow.hdr.idFrom = reinterpret_cast<UINT_PTR>(bar().buttonBar.m_hWnd);
  byWindow.hdr.code = TTN_NEEDTEXTA;
  byWindow.uFlags = TTF_IDISHWND;
  bar().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&byWindow));
  EXPECT_EQ(std::string(byWindow.lpszText ? byWindow.lpszText : ""), "Shows or hides the toolbar\nToggle Toolbar");
  NMTTDISPINFOA none = {};
  none.hdr.code = TTN_NEEDTEXTA;
  bar().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(none.lpszText, nullptr);
}

TEST_F(SpeedBar, ContextHelpShowsTheButtonUnderTheMouse) {
  app.WriteProfileInt("MainFrame", "SpeedBar", 1);
  openFrame();
  std::vector<HelpRequest> asked;
  // Help requests are collected in a local vector instead of opening a help window.
  HelpHandler previous = SetHelpHandler([&](const HelpRequest& r) { asked.push_back(r); });
  RECT button = {};
  // Item 2 is the third button, 33024 + 2 = 33026. Its rectangle is in the bar's client
  // coordinates, so the midpoint is converted before the real cursor is moved there.
  bar().buttonBar.GetItemRect(2, &button);
  POINT over = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  bar().buttonBar.ClientToScreen(&over);
  SetCursorPos(over.x, over.y);
  EXPECT_EQ(frame->GetSpeedBarCommandAtCursor(), 33026u);
  // The same request is made twice and the cursor decides the outcome: over the button it becomes
  // help for 0x10000 + 33026, away from the buttons it becomes HELP_FINDER.
  app.WinHelp(0x20000 + 100, HELP_CONTEXT);
  SetCursorPos(over.x - 600, over.y + 400);
  EXPECT_EQ(frame->GetSpeedBarCommandAtCursor(), 0u);
  app.WinHelp(0x20000 + 100, HELP_CONTEXT);
  // A hidden bar has no button under the mouse.
  SetCursorPos(over.x, over.y);
  bar().ShowWindow(SW_HIDE);
  EXPECT_EQ(frame->GetSpeedBarCommandAtCursor(), 0u);
  // Put back before the assertion below, which would leave the test at once with a handler still
  // pointing at its locals.
  SetHelpHandler(previous);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(asked[0].data, 33026u + 0x10000);
  EXPECT_EQ(asked[1].command, static_cast<UINT>(HELP_FINDER));
}

TEST_F(SpeedBar, LaunchWithoutAProgramSaysSoAndDoesNotScan) {
  openFrame();
  press(ID_SCAN_AND_LAUNCH);
  // The missing program is noticed before the scan, so the user does not feed a page for nothing.
  EXPECT_EQ(scans, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not launch the application.");
}

TEST_F(SpeedBar, LaunchHandsTheScanOverAsTifAndSaysWhenTheProgramDoesNotStart) {
  app.WriteProfileString("SpeedBar", "Executable", "C:\\no such folder\\nothing.exe");
  openFrame();
  press(ID_SCAN_AND_LAUNCH);
  EXPECT_EQ(scans, 1);
  WIN32_FIND_DATAA found;
  // The file is written before the launch is tried and is still there after the launch has failed.
  HANDLE search = FindFirstFileA(CString(app.tempFolder) + "\\*.tif", &found);
  EXPECT_NE(search, INVALID_HANDLE_VALUE) << "no hand-over file in the Temp folder";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not launch the application.");
}

// The lambda reads scanCompletes at the time of the press, so one frame goes through both
// outcomes. The final count of 1 also shows that the cancelled scan added no stack.
TEST_F(SpeedBar, ScanToTheDesktopRestoresTheMinimisedFrameOnlyAfterACompletedScan) {
  openFrame();
  frame->ShowWindow(SW_MINIMIZE);
  scanCompletes = false;
  press(ID_SCAN_TO_DESKTOP);
  EXPECT_TRUE(frame->IsIconic());
  scanCompletes = true;
  press(ID_SCAN_TO_DESKTOP);
  EXPECT_FALSE(frame->IsIconic());
  EXPECT_EQ(doc->desktop.GetCount(), 1);
}

TEST_F(SpeedBar, CancelledScanEndsEveryButtonBeforeItsSecondStep) {
  // Without a program the launch button would stop before scanning, and the count below would be 6
  // instead of 7.
  app.WriteProfileString("SpeedBar", "Executable", "C:\\no such folder\\nothing.exe");
  openFrame();
  frame->ShowWindow(SW_MINIMIZE);
  scanCompletes = false;
  for (UINT id = ID_SCAN_AND_PRINT; id <= ID_SCAN_AND_LAUNCH; ++id) press(id);
  EXPECT_EQ(scans, 7);
  // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(frame->IsIconic());
}

TEST_F(SpeedBar, OcrGivesTheNewStackItsTextAndRestoresTheFrame) {
  openFrame();
  frame->ShowWindow(SW_MINIMIZE);
  press(ID_SCAN_AND_OCR);
  EXPECT_EQ(scans, 1);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  CImageGroup* scanned = doc->GetFirstSelected();
  ASSERT_NE(scanned, nullptr);
  EXPECT_NE(scanned->textPath[0], '\0');
  EXPECT_NE(GetFileAttributesA(scanned->textPath), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(frame->IsIconic());
}

TEST_F(SpeedBar, OcrFailureSaysSoAndLeavesTheFrameMinimised) {
  // A page whose file is gone cannot be recognised.
  pageFileMissing = true;
  openFrame();
  frame->ShowWindow(SW_MINIMIZE);
  // The scan itself succeeds; recognition fails, and the frame is restored after success only.
  press(ID_SCAN_AND_OCR);
  EXPECT_EQ(scans, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not perform OCR on this image.");
  EXPECT_TRUE(frame->IsIconic());
}

TEST_F(SpeedBar, Screenshot) {
  app.WriteProfileInt("MainFrame", "SpeedBar", 1);
  openFrame();
  // Wholly on the screen for the picture: its place hides the top border.
  bar().SetWindowPos(nullptr, 600, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  bar().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  // The condition stays false, so this simply pumps messages for the full time and lets the
  // painting settle.
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(bar().m_hWnd, screenshotPath("kiv-speedbar.bmp")));
}

// The web link
// -------------------------------------------------------------------

// The dialog answered while it runs: its address read, a picture taken, OK.
struct WebLinkWatch {
  // A timer callback takes no pointer of the caller's, so the watch in use is found through this
  // static.
  static WebLinkWatch* current;
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowA(nullptr, "World Wide Web");
    // The timer keeps firing while the dialog is up; shown limits the answer to one tick.
    if (!current || !dialog || !IsWindowVisible(dialog) || current->shown) return;
    current->shown = true;
    char text[400] = {};
    // The buffer is larger than the 260 characters tested below, so a cut seen there is the
    // program's own.
    GetDlgItemTextA(dialog, 1095, text, sizeof text);
    current->url = text;
    if (!current->shot.empty()) {
      SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
      saveWindowShot(dialog, screenshotPath(current->shot));
    }
    // Posted, so that this callback returns before the dialog begins to close.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  bool shown = false;
  std::string url;
  std::string shot;
};
WebLinkWatch* WebLinkWatch::current = nullptr;

class WebLink : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    doc = std::make_unique<CKivDoc>();
    // Stands in for the shell: it notes the file and hands out the next prepared answer, or
    // SE_ERR_NOASSOC when none is left. As with ShellExecute, a result above 32 means opened.
    previousShell = SetShellOpenHandler([this](HWND, const char* file, const char* working) {
      opened.push_back(file);
      workingFolder = working;
      const INT_PTR result = answers.empty() ? SE_ERR_NOASSOC : answers.front();
      if (!answers.empty()) answers.pop_front();
      return result;
    });
  }
  void TearDown() override {
    SetShellOpenHandler(previousShell);
    doc.reset();
    KivAppTest::TearDown();
  }
  // Runs the command; the answers go to the shell's opens in turn.
  WebLinkWatch run(std::deque<INT_PTR> shellAnswers, const std::string& shot = "") {
    answers = std::move(shellAnswers);
    WebLinkWatch watch;
    watch.shot = shot;
    // Points at a local, so it is cleared before the function returns. OnCmdMsg blocks while the
    // dialog is up, and the dialog's own message loop delivers the timer ticks.
    WebLinkWatch::current = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WebLinkWatch::tick);
    doc->OnCmdMsg(ID_HELP_WEB, CN_COMMAND, nullptr, nullptr);
    KillTimer(nullptr, timer);
    WebLinkWatch::current = nullptr;
    return watch;
  }
  // The name is appended directly, so programFolder has to end with its own separator.
  std::string programFile(const char* name) { return std::string(app.programFolder) + name; }

  std::unique_ptr<CKivDoc> doc;
  ShellOpenHandler previousShell;
  std::vector<std::string> opened;
  std::string workingFolder;
  std::deque<INT_PTR> answers;
};

TEST_F(WebLink, NeitherFileOpensTheDialogWithAnEmptyAddress) {
  const WebLinkWatch watch = run({}, "kiv-weblink-empty.bmp");
  EXPECT_TRUE(watch.shown);
  EXPECT_EQ(watch.url, "");
  // The shortcut is tried first, then the page; both get SE_ERR_NOASSOC because no answers were
  // prepared.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], programFile("kiv.url"));
  EXPECT_EQ(opened[1], programFile("kiv.htm"));
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_EQ(workingFolder, windows);
}

TEST_F(WebLink, ShortcutWithoutAHandlerShowsItsAddress) {
  // A .url file has the layout of an INI file, so the profile functions can write it.
  WritePrivateProfileStringA("InternetShortcut", "URL", "https://www.tessory.example/scan",
                             programFile("kiv.url").c_str());
  const WebLinkWatch watch = run({SE_ERR_NOASSOC, SE_ERR_FNF}, "kiv-weblink.bmp");
  EXPECT_TRUE(watch.shown);
  EXPECT_EQ(watch.url, "https://www.tessory.example/scan");
}

TEST_F(WebLink, AddressIsCutAt260Characters) {
  const std::string longUrl = "https://www.tessory.example/" + std::string(300, 'a');
  WritePrivateProfileStringA("InternetShortcut", "URL", longUrl.c_str(), programFile("kiv.url").c_str());
  const WebLinkWatch watch = run({});
  // The prefix has 28 characters, so 232 of the 300 letters remain.
  EXPECT_EQ(watch.url, longUrl.substr(0, 260));
}

TEST_F(WebLink, AnOpenedFileEndsTheCommand) {
  struct Case {
    std::deque<INT_PTR> answers;
    size_t opens;
  };
  // 42 counts as opened. In the first case the command stops after the shortcut; in the second the
  // shortcut fails and the page opens, making two calls.
  for (const Case& c : {Case{{42}, 1}, Case{{SE_ERR_NOASSOC, 42}, 2}}) {
    opened.clear();
    const WebLinkWatch watch = run(c.answers);
    EXPECT_FALSE(watch.shown);
    EXPECT_EQ(opened.size(), c.opens);
  }
}

TEST_F(WebLink, CommandsThatStayEnabledWithNothingOnTheDesktop) {
  for (UINT id : {32777u, 32782u, 32806u, 32826u}) {
    EnableProbe state;
    state.m_nID = id;
    // DoUpdate reports whether a handler was found, and enabled what that handler said; a command
    // without a handler would fail here.
    EXPECT_TRUE(state.DoUpdate(doc.get(), FALSE)) << id;
    EXPECT_EQ(state.enabled, TRUE) << id;
  }
}

}  // namespace
