#include "ScannerDialogFixture.h"

#include <objbase.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CalibrationFile.h"
#include "Counter.h"
#include "DecodeImage.h"
#include "FunButton.h"
#include "MessageBoxSeam.h"
#include "ModalDriver.h"
#include "MemoryCanvas.h"
#include "PreviewStandIn.h"
#include "ScanMessages.h"
#include "ScanTestSupport.h"
#include "ScannerDialogHooks.h"
#include "ScannerDialogWindow.h"
#include "ScreenShot.h"

namespace {

void expectPlaced(HWND dialog, int id, int x, int y, int w, int h) {
  RECT r;
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, x) << id;
  EXPECT_EQ(r.top, y) << id;
  EXPECT_EQ(r.right - r.left, w) << id;
  EXPECT_EQ(r.bottom - r.top, h) << id;
}

TEST_F(ScannerDialogTest, EnableWithTheUserInterfaceShowsOneCentredSkinnedDialog) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  char caption[64] = "";
  ::GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Lintra TWAIN Module 32-bit (EPP mode)");
  RECT r;
  ::GetWindowRect(dialog, &r);
  EXPECT_EQ(r.right - r.left, 428 + 1);
  EXPECT_EQ(r.bottom - r.top, 468 + 27);
  const int W = ::GetSystemMetrics(SM_CXSCREEN), H = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_NEAR((r.left + r.right) / 2, W / 2, 2);
  EXPECT_NEAR((r.top + r.bottom) / 2, H / 2, 2);
  expectPlaced(dialog, 111, 157, 26, 32, 31);
  expectPlaced(dialog, 114, 250, 26, 32, 31);
  expectPlaced(dialog, 120, 39, 71, 86, 63);
  expectPlaced(dialog, 372, 315, 263, 90, 60);
  EXPECT_FALSE(visible(dialog, 169));
  EXPECT_EQ(controlRect(dialog, 169).left, 257);
  EXPECT_EQ(controlRect(dialog, 169).top, 182);
  EXPECT_FALSE(visible(dialog, 360));
  EXPECT_FALSE(visible(dialog, 362));
  ASSERT_NE(theCounter, nullptr);
  EXPECT_EQ(theCounter->CurrentValue(), currentSettings->resolution);
  ASSERT_NE(theFunButton, nullptr);

  TW_USERINTERFACE ui = {};
  EXPECT_EQ(reinterpret_cast<HWND>(static_cast<UINT_PTR>(TW_InterfaceMsg(&ui, MSG_DISABLEDS))), dialog);
  EXPECT_FALSE(::IsWindowVisible(dialog));
  EXPECT_EQ(enableWithUi(), dialog);
  EXPECT_TRUE(::IsWindowVisible(dialog));
}

TEST_F(ScannerDialogTest, ModelsWithATrayPlaceTheirOwnButtons) {
  // Calibrated already: the model's start asks for nothing.
  ASSERT_EQ(CCalibrationFile((work.path() + "\\defcalib.cal").c_str()).Write(), 1);
  HWND dialog = openAndShow(4);
  ASSERT_NE(dialog, nullptr);
  expectPlaced(dialog, 111, 157, 25, 32, 31);
  expectPlaced(dialog, 114, 250, 26, 28, 27);
  EXPECT_TRUE(visible(dialog, 362));
  expectPlaced(dialog, 362, 257, 227, 28, 27);
  EXPECT_FALSE(visible(dialog, 360));
  TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);

  dialog = openAndShow(3, 0x20);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(visible(dialog, 360));
  EXPECT_FALSE(enabled(dialog, 360));
  EXPECT_FALSE(visible(dialog, 362));
}

TEST_F(ScannerDialogTest, CloseOnlyAsksTheDataSourceAndTheSourcesCloseSavesThePreferences) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  const LONG before = notifyCalls();
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_CLOSE, 0);
  ::SendMessageA(dialog, WM_CLOSE, 0, 0);
  ::SendMessageA(dialog, WM_COMMAND, 108, 0);
  EXPECT_EQ(notifyCalls() - before, 3);
  EXPECT_EQ(notifyLastCode(), 0);
  EXPECT_TRUE(::IsWindow(dialog));

  RECT last;
  ::GetWindowRect(dialog, &last);
  const std::string job = theScannerDialog->currentJob->GetPath();
  TW_USERINTERFACE ui = {};
  TW_InterfaceMsg(&ui, MSG_DISABLEDS);
  TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_EQ(theScannerDialog, nullptr);
  EXPECT_EQ(ini("Preview", "Prev Tool"), "2");
  EXPECT_EQ(ini("Preference", "Paper Size"), "4054");
  EXPECT_EQ(ini("Preference", "Open Status"), "1");
  char window[64];
  std::snprintf(window, sizeof window, "1 %d %d %d %d", int(last.left), int(last.top), int(last.right),
                int(last.bottom));
  EXPECT_EQ(ini("Window", "VemoEZ Window"), window);
  EXPECT_EQ(ini("Preference", "Current Job"), job);
}

TEST_F(ScannerDialogTest, ToolWindowsOpenOnceSideBySide) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  std::vector<RECT> opened;
  struct Case {
    UINT command;
    const char* caption;
  } cases[] = {{120, "Basic Settings"},       {126, "Brightness/Contrast Settings"},
               {124, "Job Manager"},          {121, "Shadow/Highlight Settings"},
               {122, "Gamma Curve Settings"}, {131, "Auto Settings"},
               {371, "Scan Infomations"},     {372, "About"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ::SendMessageA(dialog, WM_COMMAND, c.command, 0);
    ToolWindow* window = theScannerDialog->ToolWindowFor(c.command);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    char caption[64] = "";
    window->GetWindowText(caption, sizeof caption);
    EXPECT_STREQ(caption, c.caption);
    RECT r, client;
    window->GetWindowRect(&r);
    window->GetClientRect(&client);
    EXPECT_EQ(client.right, 312);
    EXPECT_EQ(client.bottom, 257);
    // Inside the work area, beside the windows opened before it; the
    // first at the work area's top-left corner.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(window->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    if (opened.empty()) {
      EXPECT_EQ(r.left, work.left);
      EXPECT_EQ(r.top, work.top);
    }
    for (const RECT& other : opened) {
      RECT common;
      EXPECT_FALSE(::IntersectRect(&common, &r, &other));
    }
    opened.push_back(r);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
  }
  // A second command keeps the window and gives it the focus.
  ToolWindow* basic = theScannerDialog->ToolWindowFor(120);
  ::SendMessageA(dialog, WM_COMMAND, 120, 0);
  EXPECT_EQ(theScannerDialog->ToolWindowFor(120), basic);
  HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == basic->m_hWnd || ::IsChild(basic->m_hWnd, focus));
  ::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pumpUntil([] { return false; }, 200);
  saveScreenArea(RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)},
                 screenshotPath("scanui-dialog-tools.bmp"));
}

TEST_F(ScannerDialogTest, ToneButtonsFollowTheImageType) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    uint16_t type;
    bool bc, shadow, gamma;
    const char* tip;
  } cases[] = {{IMAGE_TYPE_COLOUR, true, true, true, "Brightness/Contrast Setting"},
               {IMAGE_TYPE_LINE_ART, true, true, false, "Threshold"},  // Shadow left as it was
               {7, true, false, false, "Brightness/Contrast Setting"},
               {IMAGE_TYPE_GRAY, true, true, true, "Brightness/Contrast Setting"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    currentSettings->imageType = c.type;
    theScannerDialog->EnableToneButtons();
    theScannerDialog->UpdateToneButtonTip();
    EXPECT_EQ(enabled(dialog, 126), c.bc);
    EXPECT_EQ(enabled(dialog, 121), c.shadow);
    EXPECT_EQ(enabled(dialog, 122), c.gamma);
    CString tip;
    tip.LoadString(theScannerDialog->bcButton.tipId);
    EXPECT_STREQ(tip, c.tip);
  }
}

TEST_F(ScannerDialogTest, HalftoneOpensTheThresholdWindowUnderTheBrightnessTip) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  currentSettings->imageType = 7;
  theScannerDialog->UpdateToneButtonTip();
  ::SendMessageA(dialog, WM_COMMAND, 126, 0);
  ToolWindow* window = theScannerDialog->thresholdWindow;
  ASSERT_NE(window, nullptr);
  char caption[64] = "";
  window->GetWindowText(caption, sizeof caption);
  EXPECT_STREQ(caption, "Threshold");
  EXPECT_EQ(theScannerDialog->bcButton.tipId, 21121u);
  EXPECT_EQ(theScannerDialog->bcWindow, nullptr);
}

TEST_F(ScannerDialogTest, PreviewToolComesFromTheSettingsAndTheButtons) {
  struct Case {
    const char* stored;
    int checked;
    int previewGets;
  } cases[] = {{"3", 112, 3}, {"0", 111, 0}, {"7", 111, 7}, {"4", 113, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ::WritePrivateProfileStringA("Preview", "Prev Tool", c.stored, theIniSettings.GetPath());
    HWND dialog = openAndShow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(theScannerDialog->currentToolButton->controlId, static_cast<UINT>(c.checked));
    EXPECT_EQ(theScannerDialog->currentToolButton->GetCheck(), 1);
    EXPECT_EQ(preview().tool, c.previewGets);
    ::SendMessageA(dialog, WM_COMMAND, 113, 0);
    EXPECT_EQ(theScannerDialog->zoomOutButton.GetCheck(), 1);
    EXPECT_EQ(preview().tool, 4);
    TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
  }
}

// Watches the paper menu as it opens, records which items are checked, and
// closes it again.
std::vector<UINT> checkedPaperItems;
LRESULT CALLBACK watchMenu(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITMENUPOPUP) {
    HMENU menu = reinterpret_cast<HMENU>(call->wParam);
    for (UINT id = 2040; id <= 2044; ++id)
      if (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) checkedPaperItems.push_back(id);
    ::EndMenu();
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ScannerDialogTest, PaperMenuChecksTheStoredSize) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, watchMenu, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (int index : {4054, 2}) {
    SCOPED_TRACE(index);
    checkedPaperItems.clear();
    theScannerDialog->paperSizeIndex = index;
    theScannerDialog->presetIndex = 0;
    ::SendMessageA(dialog, WM_COMMAND, 114, 0);
    EXPECT_EQ(checkedPaperItems, index == 2 ? std::vector<UINT>{2042} : std::vector<UINT>{});
    EXPECT_EQ(theScannerDialog->presetIndex, 2);
  }
  ::UnhookWindowsHookEx(hook);
}

TEST_F(ScannerDialogTest, PaperCommandsStoreTheIndexAndSetThePreset) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(theScannerDialog->paperSizeIndex, 4054);
  ::SendMessageA(dialog, WM_COMMAND, 2043, 0);
  EXPECT_EQ(theScannerDialog->paperSizeIndex, 3);
  EXPECT_EQ(preview().paperPreset, 3);
}

TEST_F(ScannerDialogTest, ScanStartsTheTransferAndPreviewPrescans) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  loadSheet(2, 2, 200, 200, 200);
  greyJob(50, 0, 0, 1000, 1000);
  const LONG before = notifyCalls();
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  EXPECT_EQ(notifyCalls() - before, 1);
  EXPECT_EQ(notifyLastCode(), 1);
  EXPECT_EQ(batchPageCount, 1);

  preview().calls.clear();
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_PREVIEW, 0);
  const std::vector<std::string> expected = {"SaveRecord", "SetFullPageArea", "Prescan", "RestoreRecord"};
  EXPECT_EQ(preview().calls, expected);
}

// No sheet in the feeder: the scan start waits for the driver's paper
// time-out, then says so. Until that is over the wait cursor shows, Scan and
// Preview start nothing, and a Close is acted upon once the wait ends.
TEST_F(ScannerDialogTest, WhileAScanStartsScanAndPreviewWaitAndACloseComesAfter) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(50, 0, 0, 1000, 1000);
  const LONG before = notifyCalls();
  HCURSOR cursorMeanwhile = nullptr;
  LONG notifiesMeanwhile = -1;
  SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back({box.owner, box.text, box.caption, box.style, box.sound});
    if (boxes.size() == 1) {
      cursorMeanwhile = ::GetCursor();
      ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
      ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_PREVIEW, 0);
      ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_CLOSE, 0);
      notifiesMeanwhile = notifyCalls() - before;
    }
    return IDOK;
  });
  preview().calls.clear();
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Out of paper, please load paper sheets.");
  EXPECT_EQ(cursorMeanwhile, ::LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(notifiesMeanwhile, 0);
  EXPECT_TRUE(preview().calls.empty());
  EXPECT_EQ(notifyCalls() - before, 1);
  EXPECT_EQ(notifyLastCode(), 0);
  EXPECT_NE(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
}

// The source's close, asked for from a message the application gets while
// the out-of-paper message shows, is refused: the dialog that waits on the
// message is used again once it is dismissed. Afterwards the close goes
// through.
TEST_F(ScannerDialogTest, TheSourcesCloseIsRefusedWhileTheDialogWaits) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(50, 0, 0, 1000, 1000);
  TW_UINT16 closedMeanwhile = 0xFFFF;
  SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back({box.owner, box.text, box.caption, box.style, box.sound});
    closedMeanwhile = TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
    return IDOK;
  });
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(closedMeanwhile, TWRC_FAILURE);
  EXPECT_TRUE(::IsWindow(dialog));
  EXPECT_TRUE(sessionOpen);
  EXPECT_EQ(TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_FALSE(::IsWindow(dialog));
}

// The message box that shows meanwhile, found among the thread's windows.
struct BoxSeen {
  HWND dialog;
  HWND box = nullptr;
  std::string text;
};
BoxSeen* boxSeen = nullptr;

BOOL CALLBACK boxText(HWND child, LPARAM) {
  char text[256] = "";
  ::GetWindowTextA(child, text, sizeof text);
  if (std::strlen(text) > boxSeen->text.size()) boxSeen->text = text;
  return TRUE;
}

BOOL CALLBACK findBox(HWND window, LPARAM) {
  char name[32] = "";
  ::GetClassNameA(window, name, sizeof name);
  if (window == boxSeen->dialog || !::IsWindowVisible(window) || std::strcmp(name, "#32770") != 0) return TRUE;
  boxSeen->box = window;
  ::EnumChildWindows(window, boxText, 0);
  return FALSE;
}

// Dismisses the first message box of the thread with OK once it shows.
void CALLBACK answerBox(HWND, UINT, UINT_PTR, DWORD) {
  if (!boxSeen || boxSeen->box) return;
  ::EnumThreadWindows(::GetCurrentThreadId(), findBox, 0);
  if (boxSeen->box) ::PostMessageA(boxSeen->box, WM_COMMAND, IDOK, 0);
}

// The caption's close box, found along the caption from its right end; the
// screen point of its middle.
POINT captionCloseBox(HWND dialog) {
  RECT r;
  ::GetWindowRect(dialog, &r);
  const int y = r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  int right = 0, left = 0;
  for (int x = r.right - 1; x > r.left; --x) {
    const bool onBox = ::SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
    if (onBox && !right) right = x;
    if (!onBox && right) {
      left = x + 1;
      break;
    }
  }
  return POINT{(left + right) / 2, y};
}

// A click made while the driver waits for a sheet reaches the dialog only
// once the wait is over, when the real out-of-paper box is about to disable
// it. A click on Close, or on the caption's close box, is still carried out
// once the box is dismissed.
TEST_F(ScannerDialogTest, ACloseClickedWhileTheDriverWaitsForPaperClosesAfterTheMessage) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(50, 0, 0, 1000, 1000);
  ::SetForegroundWindow(dialog);
  ::UpdateWindow(dialog);
  POINT close = {130, 60};
  ::ClientToScreen(theFunButton->m_hWnd, &close);
  ASSERT_EQ(::WindowFromPoint(close), theFunButton->m_hWnd);
  const POINT closeBox = captionCloseBox(dialog);
  ASSERT_EQ(::SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(closeBox.x, closeBox.y)), HTCLOSE);
  for (const POINT& at : {close, closeBox}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    const LONG before = notifyCalls();
    MessageBoxHandler saved = SetMessageBoxHandler(nullptr);
    BoxSeen seen;
    seen.dialog = dialog;
    boxSeen = &seen;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, answerBox);
    // Queued as real input, read by the thread only after the driver's wait.
    ::SetCursorPos(at.x, at.y);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
    ::SetCursorPos(0, 0);
    ::KillTimer(nullptr, timer);
    boxSeen = nullptr;
    SetMessageBoxHandler(saved);
    EXPECT_NE(seen.box, nullptr);
    EXPECT_EQ(seen.text, "Out of paper, please load paper sheets.");
    EXPECT_EQ(notifyCalls() - before, 1);
    EXPECT_EQ(notifyLastCode(), 0);
  }
}

// Dispatches what the thread has queued, as the application's loop would.
void runQueuedMessages() {
  pumpUntil([] {
    MSG msg;
    return !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }, 2000);
}

// A click on Scan or Preview made while a scan starts is read only once the
// start is over: it is dropped, and the scan just started stays open for its
// transfer. So is a press made meanwhile and let go after.
TEST_F(ScannerDialogTest, ScanOrPreviewClickedWhileAScanStartsIsDropped) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(50, 0, 0, 1000, 1000);
  ::SetForegroundWindow(dialog);
  ::UpdateWindow(dialog);
  const struct {
    const char* name;
    POINT at;
    bool letGoAfter;
  } cases[] = {{"Scan", {100, 35}, false}, {"Preview", {30, 50}, false}, {"Scan let go after", {100, 35}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loadSheet(2, 2, 200, 200, 200);
    POINT at = c.at;
    ::ClientToScreen(theFunButton->m_hWnd, &at);
    ASSERT_EQ(::WindowFromPoint(at), theFunButton->m_hWnd);
    const LONG before = notifyCalls();
    preview().calls.clear();
    boxes.clear();
    ::SetCursorPos(at.x, at.y);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    if (!c.letGoAfter) ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
    if (c.letGoAfter) ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    runQueuedMessages();
    ::SetCursorPos(0, 0);
    runQueuedMessages();
    EXPECT_EQ(notifyCalls() - before, 1);
    EXPECT_EQ(notifyLastCode(), 1);
    EXPECT_TRUE(preview().calls.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(scanOpen);
    KestEmptyFeeder();
  }
}

// Scan and Preview show greyed while the scan starts, the Close area as
// ever; all three as before once the wait is over.
TEST_F(ScannerDialogTest, ScanAndPreviewShowGreyedWhileTheScanStarts) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(50, 0, 0, 1000, 1000);
  HWND button = theFunButton->m_hWnd;
  // The pointer away, so that no area shows lit.
  ::SetCursorPos(0, 0);
  ::UpdateWindow(dialog);
  const POINT points[3] = {{100, 35}, {30, 50}, {140, 45}};  // Scan, Preview, Close
  COLORREF before[3], during[3] = {}, after[3];
  for (int i = 0; i < 3; ++i) before[i] = windowPixel(button, points[i].x, points[i].y);
  SetMessageBoxHandler([&](const MessageBoxRequest&) {
    for (int i = 0; i < 3; ++i) during[i] = windowPixel(button, points[i].x, points[i].y);
    return IDOK;
  });
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  ::UpdateWindow(button);
  for (int i = 0; i < 3; ++i) after[i] = windowPixel(button, points[i].x, points[i].y);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(during[i], before[i]) << i;
    EXPECT_EQ(GetRValue(during[i]), GetGValue(during[i])) << i;
    EXPECT_EQ(GetGValue(during[i]), GetBValue(during[i])) << i;
  }
  EXPECT_EQ(during[2], before[2]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(ScannerDialogTest, NoFreeJobNameTellsTheUserAndMakesNoJob) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  for (int n = 0; n < 100; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "tarv%02d.job", n);
    if (!TempFolder::exists(work.file(name))) TempFolder::writeFile(work.file(name), {0});
  }
  const int jobs = theJobList->GetSize();
  boxes.clear();
  theScannerDialog->AddJob(currentSettings);
  EXPECT_EQ(theJobList->GetSize(), jobs);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Too many scan jobs.");
  EXPECT_TRUE(boxes[0].style & MB_ICONSTOP);
  EXPECT_TRUE(::IsWindowEnabled(dialog));
}

TEST_F(ScannerDialogTest, SwitchingToTheCurrentJobDoesNothing) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  preview().calls.clear();
  EXPECT_EQ(theScannerDialog->SwitchToJob(theScannerDialog->currentJob, 0, 1), 0);
  EXPECT_TRUE(preview().calls.empty());
}

TEST_F(ScannerDialogTest, RemovingTheCurrentJobSwitchesFirstAndKeepsTheOnlyJob) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  CJobFile* only = theScannerDialog->currentJob;
  theScannerDialog->RemoveJob(only);
  EXPECT_EQ(theJobList->GetSize(), 1);
  theScannerDialog->AddJob(currentSettings);
  ASSERT_EQ(theJobList->GetSize(), 2);
  CJobFile* added = theScannerDialog->currentJob;
  EXPECT_NE(added, only);
  theScannerDialog->RemoveJob(added);  // the last job: the first becomes current
  EXPECT_EQ(theJobList->GetSize(), 1);
  EXPECT_EQ(theScannerDialog->currentJob, only);
  EXPECT_EQ(currentSettings, only->GetSettings());
}

TEST_F(ScannerDialogTest, HistogramCountsLuminanceAndChannelsInsideThePreview) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  std::vector<BYTE> pixels;
  for (int i = 0; i < 4 * 4; ++i) pixels.insert(pixels.end(), {100, 200, 50});
  preview().SetImage(4, 4, PIXEL_TYPE_RGB, pixels);
  std::vector<uint32_t> bins(1024);
  std::vector<BYTE> line(64 * 3);
  preview().mappedFrame = {0, 0, 2, 1};
  ASSERT_EQ(theScannerDialog->ComputeHistogram(bins.data(), line.data(), currentSettings), 0);
  for (int b : {153, 356, 712, 818}) EXPECT_EQ(bins[b], 2u) << b;
  // A frame half outside the preview counts the pixels inside only.
  preview().mappedFrame = {2, 2, 8, 8};
  ASSERT_EQ(theScannerDialog->ComputeHistogram(bins.data(), line.data(), currentSettings), 0);
  EXPECT_EQ(bins[153], 4u);
  preview().mappedFrame = {10, 10, 20, 20};
  EXPECT_EQ(theScannerDialog->ComputeHistogram(bins.data(), line.data(), currentSettings), 1);
  preview().mappedFrame = {0, 0, 2, 2};
  currentSettings->pixelType = PIXEL_TYPE_ONE_CHANNEL;
  EXPECT_EQ(theScannerDialog->ComputeHistogram(bins.data(), line.data(), currentSettings), 2);
  EXPECT_EQ(theScannerDialog->ComputeHistogram(nullptr, line.data(), currentSettings), 1);
}

TEST_F(ScannerDialogTest, RulerUnitsAndTheShadowChannelWithoutItsWindow) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  currentSettings->resolution = 300;
  struct Case {
    const char* ruler;
    float value;
  } cases[] = {{"0", 2.0f}, {"1", 5.08f}, {"2", 50.8f}, {"3", 144.0f}, {"4", 600.0f}, {"9", 2000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ruler);
    ::WritePrivateProfileStringA("Preference", "Ruler", c.ruler, theIniSettings.GetPath());
    float out = -1;
    theScannerDialog->ToRulerUnits(2000, &out);
    EXPECT_NEAR(out, c.value, 0.001);
  }
  EXPECT_EQ(theScannerDialog->GetShadowChannel(), 0);
}

TEST_F(ScannerDialogTest, EnvironmentSwitchTogglesTransparencyAndReflectiveScanning) {
  HWND dialog = openAndShow(3, 0x20);
  ASSERT_NE(dialog, nullptr);
  capabilityRecord.transparencyMaxWidth = 5000;
  capabilityRecord.transparencyMaxLength = 6000;
  capabilityRecord.reflectiveMaxWidth = 8500;
  capabilityRecord.reflectiveMaxLength = 11700;
  environmentPair[0] = 1;
  environmentPair[1] = 1;  // the adapter is usable
  theScannerDialog->materialFlag = 0;
  preview().calls.clear();
  theScannerDialog->SwitchEnvironment();
  EXPECT_EQ(capabilityRecord.maxWidth, 5000);
  EXPECT_EQ(capabilityRecord.maxLength, 6000);
  EXPECT_EQ(environmentPair[0], 0);
  EXPECT_EQ(currentSettings->material, 4);
  EXPECT_EQ(theScannerDialog->materialFlag, 1);
  EXPECT_EQ(prescanPaperLength, 2169);
  EXPECT_EQ(twainParamBlock.physicalWidth, 5000);
  EXPECT_EQ(twainParamBlock.physicalHeight, 6000);
  EXPECT_EQ(preview().calls, std::vector<std::string>{"Prescan"});
  EXPECT_FALSE(switchingEnvironment);

  theScannerDialog->SwitchEnvironment();
  EXPECT_EQ(capabilityRecord.maxWidth, 8500);
  EXPECT_EQ(capabilityRecord.maxLength, 11700);
  EXPECT_EQ(environmentPair[0], 1);
  EXPECT_EQ(currentSettings->material, 0);
  EXPECT_EQ(theScannerDialog->materialFlag, 0);
  EXPECT_EQ(twainParamBlock.physicalWidth, 8500);

  // Without a usable adapter, already reflective: nothing changes.
  environmentPair[1] = 0;
  capabilityRecord.maxWidth = 1234;
  theScannerDialog->SwitchEnvironment();
  EXPECT_EQ(capabilityRecord.maxWidth, 1234);
  EXPECT_EQ(currentSettings->material, 0);
  EXPECT_EQ(preview().calls.size(), 2u);
}

TEST_F(ScannerDialogTest, BatchScansTheCurrentJobThenTheCheckedOnesInListOrder) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  CJobFile* first = theScannerDialog->currentJob;
  greyJob(100, 0, 0, 1600, 800);
  first->SetChecked(FALSE);
  theScannerDialog->AddJob(currentSettings);
  greyJob(150, 0, 0, 1600, 1600);
  theScannerDialog->AddJob(currentSettings);
  greyJob(200, 0, 0, 800, 1600);
  theScannerDialog->SwitchToJob(first, 0, 0);
  for (int i = 0; i < 3; ++i) loadSheet(4, 4, 200, 200, 200);
  twainParamBlock.xferCount = 0xFFFF;
  const LONG before = notifyCalls();
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  EXPECT_EQ(notifyCalls() - before, 1);
  const struct {
    LONG width, height;
    TW_UINT16 pending;
  } pages[] = {{160, 80, 0xFFFF}, {240, 240, 0xFFFF}, {160, 320, 0}};
  for (const auto& page : pages) {
    HGLOBAL dib = nullptr;
    DsEntryArgs args = {};
    args.data = &dib;
    ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biWidth, page.width);
    EXPECT_EQ(std::abs(header->biHeight), page.height);
    GlobalUnlock(dib);
    GlobalFree(dib);
    TW_UINT16 pending = 0;
    TW_PendingXferMsg(MSG_ENDXFER, &pending);
    EXPECT_EQ(pending, page.pending);
  }
}

TEST_F(ScannerDialogTest, AnApplicationAskingForOneImageGetsOnlyTheFirstPage) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(100, 0, 0, 1600, 800);
  theScannerDialog->AddJob(currentSettings);  // a second checked job
  for (int i = 0; i < 2; ++i) loadSheet(4, 4, 200, 200, 200);
  twainParamBlock.xferCount = 1;
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  HGLOBAL dib = nullptr;
  DsEntryArgs args = {};
  args.data = &dib;
  ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
  GlobalFree(dib);
  TW_UINT16 pending = 0xFFFF;
  TW_PendingXferMsg(MSG_ENDXFER, &pending);
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(batchPageCount, 1);
}

// A batch of two checked jobs with its first page scanned and transferred:
// the application's end of that transfer prepares the second.
void scanFirstOfTwoPages(HWND dialog) {
  theScannerDialog->AddJob(currentSettings);
  twainParamBlock.xferCount = 0xFFFF;
  ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
  HGLOBAL dib = nullptr;
  DsEntryArgs args = {};
  args.data = &dib;
  ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
  GlobalFree(dib);
}

// What the dialog shows while it is busy: the cursor, and whether the Scan
// and Preview areas are greyed (their pixels grey and not as before).
struct BusyLook {
  HCURSOR cursor = nullptr;
  bool greyed = false;
};

BusyLook busyLook(const COLORREF (&idle)[2]) {
  const POINT points[2] = {{100, 35}, {30, 50}};  // Scan, Preview
  BusyLook look;
  look.cursor = ::GetCursor();
  look.greyed = true;
  for (int i = 0; i < 2; ++i) {
    const COLORREF c = windowPixel(theFunButton->m_hWnd, points[i].x, points[i].y);
    look.greyed = look.greyed && c != idle[i] && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
  }
  return look;
}

void idleLook(COLORREF (&idle)[2]) {
  ::SetCursorPos(0, 0);
  ::UpdateWindow(theScannerDialog->m_hWnd);
  idle[0] = windowPixel(theFunButton->m_hWnd, 100, 35);
  idle[1] = windowPixel(theFunButton->m_hWnd, 30, 50);
}

// The next page's scan starts inside the application's end of the transfer
// and waits for paper like the first: until that wait and its message are
// over the dialog shows itself busy, refuses Scan and keeps a Close.
TEST_F(ScannerDialogTest, TheNextPagesStartIsBusyAndACloseComesAfterItsMessage) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(100, 0, 0, 1600, 800);
  loadSheet(4, 4, 200, 200, 200);  // one sheet for two pages
  COLORREF idle[2];
  idleLook(idle);
  scanFirstOfTwoPages(dialog);
  const LONG before = notifyCalls();
  BusyLook meanwhile;
  LONG notifiesMeanwhile = -1;
  SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back({box.owner, box.text, box.caption, box.style, box.sound});
    meanwhile = busyLook(idle);
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_CLOSE, 0);
    notifiesMeanwhile = notifyCalls() - before;
    return IDOK;
  });
  TW_UINT16 pending = 0;
  TW_PendingXferMsg(MSG_ENDXFER, &pending);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Out of paper, please load paper sheets.");
  EXPECT_EQ(meanwhile.cursor, ::LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_TRUE(meanwhile.greyed);
  EXPECT_EQ(notifiesMeanwhile, 0);
  EXPECT_EQ(notifyCalls() - before, 1);
  EXPECT_EQ(notifyLastCode(), 0);
  EXPECT_NE(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
}

// A window of the test's whose posted WM_APP runs a function once, inside
// whatever loop dispatches it.
class PostedVisit {
 public:
  explicit PostedVisit(std::function<void()> body) : body_(std::move(body)) {
    window_ = ::CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  }
  ~PostedVisit() { ::DestroyWindow(window_); }
  PostedVisit(const PostedVisit&) = delete;
  PostedVisit& operator=(const PostedVisit&) = delete;
  void post() { ::PostMessageA(window_, WM_APP, 0, 0); }
  bool ran() const { return ran_; }

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PostedVisit*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message != WM_APP || !self || self->ran_) return ::DefWindowProcA(window, message, wParam, lParam);
    self->ran_ = true;
    self->body_();
    return 0;
  }
  std::function<void()> body_;
  HWND window_ = nullptr;
  bool ran_ = false;
};

// The window's shot with the mouse pointer drawn in where it shows; the
// screen is given time to show what was drawn, before and after.
void saveShotWithPointer(HWND window, const std::string& path) {
  pumpUntil([] { return false; }, 200);
  POINT at;
  ::GetCursorPos(&at);
  HWND under = ::WindowFromPoint(at);
  ICONINFO info = {};
  HCURSOR cursor = ::GetCursor();
  if (under && cursor && ::GetIconInfo(cursor, &info)) {
    ::ScreenToClient(under, &at);
    HDC dc = ::GetDC(under);
    ::DrawIconEx(dc, at.x - int(info.xHotspot), at.y - int(info.yHotspot), cursor, 0, 0, 0, nullptr, DI_NORMAL);
    ::ReleaseDC(under, dc);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
  }
  pumpUntil([] { return false; }, 100);
  EXPECT_TRUE(saveWindowShot(window, path));
  if (under) ::RedrawWindow(under, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Between the pages of a batch the dialog waits for the scanner inside the
// application's end of the transfer, dispatching what is queued: meanwhile
// it shows itself busy and refuses Scan, and a Close clicked meanwhile ends
// the batch: no further sheet is fed, and the application is asked to close
// the source.
TEST_F(ScannerDialogTest, WhileTheBatchWaitsForTheScannerTheDialogIsBusyAndACloseEndsTheBatch) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  greyJob(100, 0, 0, 1600, 800);
  loadSheet(4, 4, 200, 200, 200);
  loadSheet(4, 4, 200, 200, 200);
  COLORREF idle[2];
  idleLook(idle);
  scanFirstOfTwoPages(dialog);
  POINT scan = {100, 35};
  ::ClientToScreen(theFunButton->m_hWnd, &scan);
  ::SetCursorPos(scan.x, scan.y);
  const LONG before = notifyCalls();
  BusyLook meanwhile;
  LONG notifiesMeanwhile = -1;
  PostedVisit visit([&] {
    meanwhile = busyLook(idle);
    saveShotWithPointer(dialog, screenshotPath("scanui-dialog-between-pages.bmp"));
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_CLOSE, 0);
    notifiesMeanwhile = notifyCalls() - before;
  });
  visit.post();
  TW_UINT16 pending = 0xFFFF;
  TW_PendingXferMsg(MSG_ENDXFER, &pending);
  ::SetCursorPos(0, 0);
  EXPECT_TRUE(visit.ran());
  EXPECT_EQ(meanwhile.cursor, ::LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_TRUE(meanwhile.greyed);
  EXPECT_EQ(notifiesMeanwhile, 0);
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(KestSheetCount(), 1);
  EXPECT_EQ(notifyCalls() - before, 1);
  EXPECT_EQ(notifyLastCode(), 0);
  EXPECT_TRUE(boxes.empty());
}

// The three ways a page leaves the engine.
enum class Way { Native, Memory, File };
const char* wayName(Way way) { return way == Way::Native ? "native" : way == Way::Memory ? "memory" : "file"; }

// What arrived of one page, and its bottom line's level in the middle.
struct ArrivedPage {
  TW_UINT16 rc = TWRC_FAILURE;
  long width = 0, height = 0;
  int bottomLevel = -1;
};

// One grey page transferred the given way, as the application asks for it;
// between a memory transfer's first and second strip `between` runs.
ArrivedPage transferPage(Way way, const std::string& file, const std::function<void()>& between = {}) {
  ArrivedPage page;
  if (way == Way::Native) {
    HGLOBAL dib = nullptr;
    DsEntryArgs args = {};
    args.data = &dib;
    page.rc = TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args);
    if (!dib) return page;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    page.width = header->biWidth;
    page.height = header->biHeight;
    // Bottom-up rows after a 256-entry palette: the first row is the last line.
    const BYTE* rows = reinterpret_cast<const BYTE*>(header) + sizeof *header + 1024;
    page.bottomLevel = rows[page.width / 2];
    GlobalUnlock(dib);
    GlobalFree(dib);
  } else if (way == Way::Memory) {
    const uint32_t rowBytes = transferState.lineSamples;
    std::vector<BYTE> buffer(size_t(rowBytes) * 50);
    TW_IMAGEMEMXFER strip = {};
    DsEntryArgs args = {};
    args.data = &strip;
    for (int call = 0;; ++call) {
      if (call == 1 && between) between();
      strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      strip.Memory.Length = uint32_t(buffer.size());
      strip.Memory.TheMem = buffer.data();
      page.rc = TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args);
      page.width = long(strip.Columns);
      if (strip.Rows) {
        page.height = long(strip.YOffset + strip.Rows);
        page.bottomLevel = buffer[size_t(strip.Rows - 1) * rowBytes + rowBytes / 2];
      }
      if (page.rc != TWRC_SUCCESS) break;
    }
  } else {
    DeleteFileA(file.c_str());
    setTransferFile(file, TWFF_BMP);
    page.rc = TW_ImageXferMsg(ENGINE_XFER_FILE, nullptr);
    DecodedImage image;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (page.rc == TWRC_XFERDONE && decode(file, image).empty()) {
      page.width = long(image.width);
      page.height = long(image.height);
      page.bottomLevel = image.rgb[(size_t(image.height - 1) * image.width + image.width / 2) * 3];
    }
    CoUninitialize();
    DeleteFileA(file.c_str());
  }
  return page;
}

class TransferClicks : public ScannerDialogTest {
 protected:
  // One sheet of level 100 and a 2 x 2 inch grey job at 300 dpi (600 x 600),
  // scanned with Scan: the page is ready for its transfer.
  void scanOnePage(HWND dialog) {
    KestEmptyFeeder();
    loadSheet(4, 4, 100, 100, 100);
    greyJob(300, 0, 0, 2000, 2000);
    ::SendMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0);
    ASSERT_EQ(transferState.imageLines, 600u);
  }
  static void expectWholePage(const ArrivedPage& page) {
    EXPECT_EQ(page.rc, TWRC_XFERDONE);
    EXPECT_EQ(page.width, 600);
    EXPECT_EQ(page.height, 600);
    EXPECT_NEAR(page.bottomLevel, 100, 8);
  }
  // Ends what the case left: queued input, a driver scan still open.
  void settle() {
    runQueuedMessages();
    ::SetCursorPos(0, 0);
    runQueuedMessages();
    if (scanOpen) EndDriverScan();
    TW_UINT16 pending = 0;
    TW_PendingXferMsg(MSG_RESET, &pending);
  }
};

// Scan and Preview, as the function button's message or a real press on its
// Scan area, queued while a page is transferred: the progress dispatches
// them, the dialog is busy and refuses them: the whole page arrives as
// done, no second scan starts, no out-of-paper message shows. Esc queued
// meanwhile still cancels.
TEST_F(TransferClicks, ScanAndPreviewDuringATransferAreRefusedAndEscStillCancels) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  ::SetForegroundWindow(dialog);
  ::UpdateWindow(dialog);
  POINT scanArea = {100, 35};
  ::ClientToScreen(theFunButton->m_hWnd, &scanArea);
  ASSERT_EQ(::WindowFromPoint(scanArea), theFunButton->m_hWnd);
  enum Input { SCAN_MESSAGE, PREVIEW_MESSAGE, SCAN_PRESS, ESCAPE };
  const char* const inputNames[] = {"Scan message", "Preview message", "press on Scan", "Esc"};
  for (Way way : {Way::Native, Way::Memory, Way::File}) {
    for (Input input : {SCAN_MESSAGE, PREVIEW_MESSAGE, SCAN_PRESS, ESCAPE}) {
      SCOPED_TRACE(testing::Message() << wayName(way) << ", " << inputNames[input]);
      scanOnePage(dialog);
      const LONG before = notifyCalls();
      preview().calls.clear();
      boxes.clear();
      switch (input) {
        case SCAN_MESSAGE: ::PostMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_SCAN, 0); break;
        case PREVIEW_MESSAGE: ::PostMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_PREVIEW, 0); break;
        case SCAN_PRESS:
          ::SetCursorPos(scanArea.x, scanArea.y);
          ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
          ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
          break;
        case ESCAPE: ::PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0); break;
      }
      const ArrivedPage page = transferPage(way, work.file("clicked.bmp"));
      settle();
      if (input == ESCAPE) {
        EXPECT_EQ(page.rc, TWRC_CANCEL);
      } else {
        expectWholePage(page);
      }
      EXPECT_EQ(notifyCalls() - before, 0);
      EXPECT_TRUE(preview().calls.empty());
      EXPECT_TRUE(boxes.empty());
      EXPECT_FALSE(theScannerDialog->IsBusy());
    }
  }
}

// A Close queued while a page is transferred is kept: the whole page
// arrives, then the application is asked to close the source. Meanwhile,
// between a memory transfer's strips too, the dialog shows itself busy.
TEST_F(TransferClicks, ACloseDuringATransferComesAfterTheWholePage) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  COLORREF idle[2];
  idleLook(idle);
  for (Way way : {Way::Native, Way::Memory, Way::File}) {
    SCOPED_TRACE(wayName(way));
    scanOnePage(dialog);
    const LONG before = notifyCalls();
    LONG notifiesMeanwhile = -1;
    BusyLook meanwhile, betweenStrips;
    PostedVisit visit([&] {
      notifiesMeanwhile = notifyCalls() - before;
      meanwhile = busyLook(idle);
      if (way == Way::Native) saveShotWithPointer(dialog, screenshotPath("scanui-dialog-during-transfer.bmp"));
    });
    ::PostMessageA(dialog, WM_FUNBUTTON, FUNBUTTON_CLOSE, 0);
    visit.post();
    bool busyBetweenStrips = false;
    const ArrivedPage page = transferPage(way, work.file("closed.bmp"), [&] {
      busyBetweenStrips = theScannerDialog->IsBusy() != FALSE;
      betweenStrips = busyLook(idle);
    });
    expectWholePage(page);
    EXPECT_TRUE(visit.ran());
    EXPECT_EQ(notifiesMeanwhile, 0);
    EXPECT_EQ(meanwhile.cursor, ::LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_TRUE(meanwhile.greyed);
    if (way == Way::Memory) {
      EXPECT_TRUE(busyBetweenStrips);
      EXPECT_TRUE(betweenStrips.greyed);
    }
    EXPECT_EQ(notifyCalls() - before, 1);
    EXPECT_EQ(notifyLastCode(), 0);
    EXPECT_FALSE(theScannerDialog->IsBusy());
    settle();
  }
}

// However a scan comes to be started while a page is transferred, the page
// it cut short is never handed out as done.
TEST_F(TransferClicks, APageCutShortByAnotherScanIsNeverDone) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  for (Way way : {Way::Native, Way::Memory, Way::File}) {
    SCOPED_TRACE(wayName(way));
    scanOnePage(dialog);
    loadSheet(4, 4, 100, 100, 100);
    PostedVisit visit([&] { StartScan(dialog, SCAN_FINAL); });
    visit.post();
    const ArrivedPage page = transferPage(way, work.file("cut.bmp"));
    EXPECT_TRUE(visit.ran());
    EXPECT_NE(page.rc, TWRC_XFERDONE);
    settle();
  }
}

// A memory transfer hands its page out strip by strip: a scan started while
// its last strip is read has already taken the page's place, so that strip
// does not end the page as done.
TEST_F(TransferClicks, AMemoryPageReplacedAtItsLastStripIsNeverDone) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  scanOnePage(dialog);
  loadSheet(4, 4, 100, 100, 100);
  PostedVisit visit([&] { StartScan(dialog, SCAN_FINAL); });
  const uint32_t stripRows = 50;
  std::vector<BYTE> buffer(size_t(transferState.lineSamples) * stripRows);
  TW_IMAGEMEMXFER strip = {};
  DsEntryArgs args = {};
  args.data = &strip;
  TW_UINT16 rc = TWRC_SUCCESS;
  bool posted = false;
  for (int call = 0; rc == TWRC_SUCCESS && call < 1000; ++call) {
    // The last strip's progress takes the posted visit.
    if (!posted && transferState.imageLines - transferState.linesDelivered <= stripRows) {
      visit.post();
      posted = true;
    }
    strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    strip.Memory.Length = uint32_t(buffer.size());
    strip.Memory.TheMem = buffer.data();
    rc = TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args);
  }
  EXPECT_TRUE(visit.ran());
  EXPECT_EQ(rc, TWRC_FAILURE);
  settle();
}

// An application may end a memory transfer before its last strip, by the
// end of the transfer, a reset or the source's close: the dialog is busy
// with that page no longer, and takes Scan again (or goes).
TEST_F(TransferClicks, AMemoryTransferLeftBetweenItsStripsLeavesTheDialogFree) {
  const struct {
    const char* name;
    TW_UINT16 msg;
  } ends[] = {{"end of transfer", MSG_ENDXFER}, {"reset", MSG_RESET}, {"close", MSG_CLOSEDS}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    HWND dialog = sessionOpen ? theScannerDialog->m_hWnd : openAndShow();
    ASSERT_NE(dialog, nullptr);
    twainParamBlock.xferCount = 1;
    scanOnePage(dialog);
    std::vector<BYTE> buffer(size_t(transferState.lineSamples) * 50);
    TW_IMAGEMEMXFER strip = {};
    strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    strip.Memory.Length = uint32_t(buffer.size());
    strip.Memory.TheMem = buffer.data();
    DsEntryArgs args = {};
    args.data = &strip;
    ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_MEMORY, &args), TWRC_SUCCESS);
    EXPECT_TRUE(theScannerDialog->IsBusy());
    if (end.msg == MSG_CLOSEDS) {
      EXPECT_EQ(TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
      EXPECT_FALSE(::IsWindow(dialog));
      continue;
    }
    TW_UINT16 pending = 0xFFFF;
    TW_PendingXferMsg(end.msg, &pending);
    EXPECT_EQ(pending, 0);
    EXPECT_FALSE(theScannerDialog->IsBusy());
    const LONG before = notifyCalls();
    scanOnePage(dialog);
    EXPECT_EQ(notifyCalls() - before, 1);
    expectWholePage(transferPage(Way::Memory, ""));
    settle();
  }
}

TEST_F(ScannerDialogTest, ScreenshotAtStart) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(saveWindowShot(dialog, screenshotPath("scanui-dialog.bmp")));
}

}  // namespace
