// The watcher against the emulated scanner (installed as Feedwake.vxd) and
// the real driver library. Timers are driven by sending WM_TIMER with the
// timer's id; the periods they run with are read back from the dialog.
#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriverParams.h"
#include "FeedwakeIds.h"
#include "ScannerControl.h"
#include "ScreenShot.h"
#include "TempFolder.h"
#include "TrayIcon.h"
#include "VxdLink.h"
#include "WatchApp.h"
#include "WatchSettings.h"

namespace {

// The watcher spells this folder "Kest"; Windows ignores case in file names, so both reach the
// same place.
std::string kestFolder() {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\twain_32\\kest\\";
}

// Binary mode keeps the line ends as they are, so a saved ini can be put back byte for byte. A
// file that cannot be opened reads as "".
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds its own copy of the tip, since the record passed to the handler lasts only for the call.
struct TrayCall {
  DWORD operation;
  std::string tip;
  HICON icon;
};

// The front end the keys bring forward: a window of class "TForm1" titled
// "Form1" that records the key messages it gets. Other programs' broadcasts
// (the driver's watch-dog messages from tests running beside this one) reach
// it too and are left out.
std::vector<UINT> frontEndMessages;

// Registered messages lie in 0xC000 to 0xFFFF, and Windows keeps their names in the same table as
// clipboard format names, so the clipboard call gives the name back. "Kest Select" passes the
// prefix test, "Disable Watch Dog" does not.
bool isKeyMessage(UINT message) {
  char name[64] = {};
  return message >= 0xC000 && message <= 0xFFFF && GetClipboardFormatNameA(message, name, sizeof name) > 0 &&
         std::strncmp(name, "Kest ", 5) == 0;
}

LRESULT CALLBACK frontEndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (isKeyMessage(message)) frontEndMessages.push_back(message);
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Exists for the length of a scope. The window is not shown, but it has no parent, so it is
// top-level: FindWindowA finds it and broadcasts reach it.
class FrontEnd {
 public:
  FrontEnd() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = frontEndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TForm1";
    RegisterClassA(&wc);
    hWnd = CreateWindowExA(0, "TForm1", "Form1", WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    // Drops what an earlier window recorded, so a test sees only its own messages.
    frontEndMessages.clear();
  }
  ~FrontEnd() { DestroyWindow(hWnd); }
  HWND hWnd;
};

// Surrounds each test with a saved and restored ini file and with handlers that record tray calls
// and message boxes. A test writes the ini, calls start(), then drives the dialog with fire() and
// compares its state, timer periods and recorded calls.
class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iniPath = WatchSettings::iniPath();
    // Tells a missing file from an empty one: TearDown deletes the file if there was none before.
    hadIni = GetFileAttributesA(iniPath.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (hadIni) savedIni = readFile(iniPath);
    KestReset();
    previousTray = SetTrayHandler([this](DWORD operation, const NOTIFYICONDATAA& data) {
      tray.push_back({operation, data.szTip, data.hIcon});
      // The parts of the record that stay the same are checked here at each call, so the tests
      // need to look only at operation, tip and icon.
      EXPECT_EQ(data.uID, 129u);
      EXPECT_EQ(data.uCallbackMessage, static_cast<UINT>(WM_USER + 1));
      EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
      return TRUE;
    });
    // Answers OK without showing a box; a real one would hold up the test until somebody closed
    // it.
    previousBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return IDOK;
    });
  }

  void TearDown() override {
    // The watcher goes before the handlers: destroying its window still removes the tray icon, and
    // that call must reach the recorder rather than the shell.
    app.reset();
    SetTrayHandler(previousTray);
    SetMessageBoxHandler(previousBox);
    if (hadIni) {
      std::ofstream(iniPath, std::ios::binary) << savedIni;
    } else {
      DeleteFileA(iniPath.c_str());
    }
    KestReset();
    MSG msg;
    // Empties the thread's queue. A WM_QUIT left by an ended watcher would otherwise make
    // programEnded() true in a later test.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Only the watch dog names and the command vary. Both key names begin with "Kest ", which
  // isKeyMessage needs to let them through.
  void writeIni(const std::string& enable, const std::string& disable,
                const std::string& command = "") {
    std::ofstream ini(iniPath, std::ios::binary);
    ini << "[Ostrel]\r\nSelectKey=Kest Select\r\nOptionKey=Kest Option\r\n"
        << "EnableWatchDog=" << enable << "\r\nDisableWatchDog=" << disable << "\r\n"
        << "[ExeInfo]\r\nOstrel=" << command << "\r\n";
  }

  // Starts the watcher as the program does and lets it link.
  void start(bool link = true) {
    // InitInstance reads the ini, so writeIni must come before start. With link false the link
    // timer is left pending and the test fires it itself.
    app = std::make_unique<CWatchApp>();
    ASSERT_TRUE(app->InitInstance());
    if (link) fire(TIMER_LINK_WAIT);
  }

  CWatchDialog& dialog() { return app->dialog; }
  // SendMessage returns after the handler has run, so the result can be checked on the next line
  // without waiting for the real period.
  void fire(UINT_PTR timer) { dialog().SendMessage(WM_TIMER, timer); }
  std::string lastTip() const { return tray.empty() ? "" : tray.back().tip; }

  // Needs all three signs: the window gone, the main window pointer cleared and a WM_QUIT in the
  // queue. It takes the WM_QUIT out, so a second call for the same end returns false.
  bool programEnded() {
    MSG msg;
    return !IsWindow(dialog().m_hWnd) && app->m_pMainWnd == nullptr &&
           PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  std::string iniPath;
  bool hadIni = false;
  std::string savedIni;
  std::unique_ptr<CWatchApp> app;
  std::vector<TrayCall> tray;
  std::vector<std::string> boxes;
  TrayHandler previousTray;
  MessageBoxHandler previousBox;
};

// Follows the link timer through its three stages: not fired yet, fired without a scanner, and
// fired with one.
TEST_F(WatchTest, StartsHiddenInTheTrayAndLinks) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  start(false);
  EXPECT_TRUE(dialog().VxdOpen());
  EXPECT_FALSE(dialog().IsWindowVisible());
  CString caption;
  dialog().GetWindowText(caption);
  EXPECT_EQ(caption, "YLB");
  ASSERT_EQ(tray.size(), 1u);
  EXPECT_EQ(tray[0].operation, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(tray[0].tip, "Running");
  EXPECT_EQ(tray[0].icon, app->runningIcon);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LINK_WAIT), 2000u);
  // Key polling waits for the link, so its period is still 0 here.
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 0u);

  // No scanner on the cable: Link Error, and the link timer keeps trying.
  KestSetAttached(FALSE);
  fire(TIMER_LINK_WAIT);
  EXPECT_EQ(dialog().State(), WATCH_LINK_ERROR);
  EXPECT_EQ(lastTip(), "Link Error");
  EXPECT_EQ(tray.back().icon, app->linkErrorIcon);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LINK_WAIT), 2000u);

  KestSetAttached(TRUE);
  fire(TIMER_LINK_WAIT);
  EXPECT_EQ(dialog().State(), WATCH_RUNNING);
  EXPECT_EQ(lastTip(), "Running");
  // The link timer has given way to the key poll.
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LINK_WAIT), 0u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 1000u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WatchTest, KeysBroadcastToTheFrontEndKeyOneFirstThenPollFast) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  start();
  FrontEnd frontEnd;
  ASSERT_NE(frontEnd.hWnd, nullptr);
  // Key 2 is pressed first, yet the select message is expected first: one poll reads both bits and
  // handles key 1 before key 2.
  KestPressKey(2);
  KestPressKey(1);
  fire(TIMER_KEY_POLL);
  const UINT select = RegisterWindowMessageA("Kest Select");
  const UINT option = RegisterWindowMessageA("Kest Option");
  EXPECT_EQ(frontEndMessages, (std::vector<UINT>{select, option}));
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 200u);
  // This timer ends the fast polling; it does not poll itself.
  EXPECT_EQ(dialog().TimerPeriod(TIMER_FAST_POLL_END), 30000u);

  // The keys were latched until read: the next poll sends nothing.
  frontEndMessages.clear();
  fire(TIMER_KEY_POLL);
  EXPECT_TRUE(frontEndMessages.empty());

  // Stands for the 30 s running out: the timer stops itself and the poll goes back from 200 to
  // 1000 ms.
  fire(TIMER_FAST_POLL_END);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_FAST_POLL_END), 0u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 1000u);
}

TEST_F(WatchTest, KeyWithoutFrontEndStartsTheCommand) {
  // Values are cut at 49 characters: the stub is found beside this
  // program and writes into the current folder.
  const std::string marker = "fw-started.txt";
  // A marker left by an earlier run would let the test pass without the stub having started.
  DeleteFileA(marker.c_str());
  // "frontstub.exe fw-started.txt" has 28 characters and so comes through the 49-character limit
  // whole.
  writeIni("Enable Watch Dog", "Disable Watch Dog", "frontstub.exe " + marker);
  start();
  // With such a window about, the key would be broadcast and the command not started.
  ASSERT_EQ(FindWindowA("TForm1", "Form1"), nullptr);
  KestPressKey(1);
  fire(TIMER_KEY_POLL);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 200u);
  // WinExec does not wait for the program to finish its work, so the marker is looked for every 50
  // ms for up to 10 s.
  DWORD startTick = GetTickCount();
  while (!TempFolder::exists(marker) && GetTickCount() - startTick < 10000) Sleep(50);
  EXPECT_EQ(readFile(marker), "started");
  DeleteFileA(marker.c_str());
}

// The driver library as the engine loads it; TarvDrvInit links it to the
// scanner and broadcasts "Disable Watch Dog", TarvDrvEndScan broadcasts
// "Enable Watch Dog".
class Driver {
 public:
  Driver() : module(LoadLibraryA((kestFolder() + "VEMOA4.dll").c_str())) {}
  ~Driver() { unload(); }
  // Looks the entry up by name and passes the same init record at each call. An entry the library
  // does not have gives -1.
  LONG call(const char* name) {
    auto entry = reinterpret_cast<LONG(WINAPI*)(DriverParams*)>(
        reinterpret_cast<void*>(GetProcAddress(module, name)));
    return entry ? entry(reinterpret_cast<DriverParams*>(&init)) : -1;
  }
  // Closing the session: the driver's VxD goes with the library.
  void unload() {
    // The pointer is cleared afterwards, so the destructor can follow an explicit unload() without
    // freeing the library twice.
    if (module) FreeLibrary(module);
    module = nullptr;
  }
  HMODULE module;
  DriverInitParams init{};
};

// Writes register 67, where the switch-off timers clear their bits, through a VxD handle of its
// own and without claiming the port, so it works while the driver holds it.
void setPowerBits(uint8_t value) {
  HANDLE handle = VxdCreateFileA(("\\\\.\\" + kestFolder() + "Feedwake.vxd").c_str(), 0, 0, nullptr,
                                 CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  uint32_t slot = value;
  VxdRegisterRequest request{67, &slot};
  DWORD out = 0, returned = 0;
  EXPECT_TRUE(VxdDeviceIoControl(handle, VXD_WRITE_REGISTER, &request, 4, &out, 4, &returned, nullptr));
  VxdCloseHandle(handle);
}

// Goes through a whole session: the driver's start stops the polling, its end starts the
// switch-off timers, and these act only once the library has let go of the port.
TEST_F(WatchTest, DriverSessionStopsPollingAndItsEndSwitchesPowerOffLater) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  start();
  Driver driver;
  ASSERT_NE(driver.module, nullptr);
  driver.call("TarvDrvInit");
  EXPECT_EQ(dialog().State(), WATCH_STOPPED);
  EXPECT_EQ(lastTip(), "Stopped");
  EXPECT_EQ(tray.back().icon, app->stoppedIcon);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 0u);

  // Polled while the session holds the controller (after a driver
  // error the watcher runs again): Link Error, and the switch-off timers
  // start so that the scanner is not left powered.
  dialog().SendMessage(WM_USER + 1, 0, WM_LBUTTONDBLCLK);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 1000u);
  fire(TIMER_KEY_POLL);
  EXPECT_EQ(dialog().State(), WATCH_LINK_ERROR);
  EXPECT_EQ(lastTip(), "Link Error");
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 30000u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 480000u);

  driver.call("TarvDrvEndScan");
  // The enable message sets Running without asking for the port; the next poll finds out whether
  // it is free.
  EXPECT_EQ(dialog().State(), WATCH_RUNNING);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 1000u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 30000u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 480000u);

  // While the driver still has the port, switching off waits a period.
  setPowerBits(0x5A);
  fire(TIMER_MOTOR_OFF);
  // 0x5A has bits 6, 4, 3 and 1 set. The refused claim leaves all four, and the timer stays on to
  // try again.
  EXPECT_EQ(KestPeekRegister(67), 0x5A);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 30000u);

  // With the library gone the port is free, and the next poll turns the link error back to
  // Running.
  driver.unload();
  fire(TIMER_KEY_POLL);
  EXPECT_EQ(dialog().State(), WATCH_RUNNING);
  fire(TIMER_MOTOR_OFF);  // 30 s after the end of the session: motor power off
  // 0x5A & 0xEF is 0x4A: only bit 4 is cleared, and only the motor timer stops.
  EXPECT_EQ(KestPeekRegister(67), 0x4A);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 0u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 480000u);
  fire(TIMER_LAMP_OFF);  // 8 min after: the lamp
  // 0x4A & 0xBF is 0x0A: bit 6 goes, while bits 3 and 1, which belong to neither mask, are still
  // as written.
  EXPECT_EQ(KestPeekRegister(67), 0x0A);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 0u);
}

TEST_F(WatchTest, OtherNamesInTheIniLeaveTheWatcherDeafToTheDriver) {
  // These names lack the space in "Watch Dog", so they register as other message numbers than the
  // ones the driver broadcasts.
  writeIni("Enable WatchDog", "Disable WatchDog");
  start();
  Driver driver;
  ASSERT_NE(driver.module, nullptr);
  driver.call("TarvDrvInit");
  EXPECT_EQ(dialog().State(), WATCH_RUNNING);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), 1000u);
  driver.call("TarvDrvEndScan");
  // Still 0, because OnEnableWatchDog did not run.
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 0u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 0u);

  // Its own names still work.
  dialog().SendMessage(RegisterWindowMessageA("Disable WatchDog"));
  EXPECT_EQ(dialog().State(), WATCH_STOPPED);
}

TEST_F(WatchTest, EnableRestartsTheSwitchOffTimersFromZero) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  start();
  const UINT enable = RegisterWindowMessageA("Enable Watch Dog");
  dialog().SendMessage(enable);
  setPowerBits(0x50);
  // The port is free here, so the motor power is switched off and its timer ends, while the lamp
  // timer runs on.
  fire(TIMER_MOTOR_OFF);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 0u);
  // The second enable finds one timer ended and one running, and must leave both with their full
  // periods.
  dialog().SendMessage(enable);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 30000u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 480000u);
  // Disabling cancels both switch-offs, not only the polling.
  dialog().SendMessage(RegisterWindowMessageA("Disable Watch Dog"));
  EXPECT_EQ(dialog().TimerPeriod(TIMER_MOTOR_OFF), 0u);
  EXPECT_EQ(dialog().TimerPeriod(TIMER_LAMP_OFF), 0u);
}

// The rows form a chain: each starts in the state the row before left, so their order matters.
// Started by double click the poll runs at 1000 ms, started from the menu at 10000 ms.
TEST_F(WatchTest, DoubleClickAndMenuToggleWithTheirPollPeriods) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  start();
  const struct {
    bool menu;
    WatchState before, after;
    UINT period;
  } cases[] = {
      {false, WATCH_RUNNING, WATCH_STOPPED, 0},     {false, WATCH_STOPPED, WATCH_RUNNING, 1000},
      {true, WATCH_RUNNING, WATCH_STOPPED, 0},      {true, WATCH_STOPPED, WATCH_RUNNING, 10000},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(dialog().State(), c.before);
    if (c.menu)
      dialog().SendMessage(WM_COMMAND, ID_WATCH_TOGGLE);
    else
      dialog().SendMessage(WM_USER + 1, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(dialog().State(), c.after);
    EXPECT_EQ(dialog().TimerPeriod(TIMER_KEY_POLL), c.period);
    // A toggle changes the icon that is there; it does not add a second one.
    EXPECT_EQ(tray.back().operation, static_cast<DWORD>(NIM_MODIFY));
  }
  // Link Error is left alone.
  KestSetAttached(FALSE);
  // Without the scanner the poll is refused the port, which is the quickest way into the link
  // error state.
  fire(TIMER_KEY_POLL);
  ASSERT_EQ(dialog().State(), WATCH_LINK_ERROR);
  dialog().SendMessage(WM_USER + 1, 0, WM_LBUTTONDBLCLK);
  EXPECT_EQ(dialog().State(), WATCH_LINK_ERROR);
}

// Reads the tracked pop-up menu's first item and closes the menu.
struct MenuSeen {
  std::string text;
  bool grey = false;
  bool shot = false;
};
// Kept outside the test because a timer callback gets no pointer through which to hand back a
// result.
MenuSeen menuSeen;
std::string menuShotName;

// Runs inside the menu's own message loop, since TrackPopupMenu does not return while the menu is
// open. It reads the toggle item, takes the picture and closes the menu, which lets the test's
// SendMessage return.
void CALLBACK inspectMenu(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer set with SetTimer repeats, so it is ended at once to get a single call.
  KillTimer(nullptr, id);
  // "#32768" is the system's window class for pop-up menus; MN_GETHMENU asks such a window for its
  // menu handle.
  HWND menuWindow = FindWindowA("#32768", nullptr);
  HMENU menu = menuWindow ? reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0)) : nullptr;
  if (menu) {
    char text[32] = "";
    GetMenuStringA(menu, ID_WATCH_TOGGLE, text, sizeof text, MF_BYCOMMAND);
    menuSeen.text = text;
    menuSeen.grey = (GetMenuState(menu, ID_WATCH_TOGGLE, MF_BYCOMMAND) & MF_GRAYED) != 0;
    RECT area;
    GetWindowRect(menuWindow, &area);
    // Widens the picture by 40 pixels at each side and 60 above and below, so the surroundings
    // show too.
    InflateRect(&area, 40, 60);
    menuSeen.shot = saveScreenArea(area, screenshotPath(menuShotName));
  }
  // Called even when no menu was found, because an open menu would keep the test waiting.
  EndMenu();
}

TEST_F(WatchTest, PopUpMenuOffersStopOrStartAndGreysItOnLinkError) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  start();
  // The menu opens at the cursor, 50 pixels higher, so a fixed point keeps it at the same place in
  // each picture.
  SetCursorPos(640, 600);
  const struct {
    const char* shot;
    WatchState state;
    const char* text;
    bool grey;
  } cases[] = {{"feedwake-menu-running.bmp", WATCH_RUNNING, "&Stop", false},
               {"feedwake-menu-stopped.bmp", WATCH_STOPPED, "&Start", false},
               {"feedwake-menu-linkerror.bmp", WATCH_LINK_ERROR, "&Start", true}};
  for (const auto& c : cases) {
    if (c.state == WATCH_STOPPED) dialog().SendMessage(WM_COMMAND, ID_WATCH_TOGGLE);
    if (c.state == WATCH_LINK_ERROR) {
      // The case before left the watcher stopped. This sets it running again, and the poll without
      // a scanner then gives the link error.
      dialog().SendMessage(WM_COMMAND, ID_WATCH_TOGGLE);
      KestSetAttached(FALSE);
      fire(TIMER_KEY_POLL);
    }
    ASSERT_EQ(dialog().State(), c.state);
    // Clears the last result, so a menu that did not open cannot pass with the text of the one
    // before.
    menuSeen = MenuSeen();
    menuShotName = c.shot;
    // Must be set before the right click below, which returns only after the menu has closed.
    SetTimer(nullptr, 0, 300, inspectMenu);
    dialog().SendMessage(WM_USER + 1, 0, WM_RBUTTONDOWN);
    EXPECT_EQ(menuSeen.text, c.text) << c.shot;
    EXPECT_EQ(menuSeen.grey, c.grey) << c.shot;
    EXPECT_TRUE(menuSeen.shot);
  }
}

TEST_F(WatchTest, EveryEndPathStopsRemovesTheIconAndEndsTheProgram) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
  } cases[] = {{"Exit Watch Dog", RegisterWindowMessageA("Exit Watch Dog"), 0},
               {"close", WM_CLOSE, 0},
               {"end of session", WM_ENDSESSION, TRUE},
               {"menu Exit", WM_COMMAND, ID_WATCH_EXIT}};
  for (const auto& c : cases) {
    start();
    tray.clear();
    // The exit message is broadcast, as another program would send it; the other three go straight
    // to the dialog.
    if (c.message == RegisterWindowMessageA("Exit Watch Dog"))
      SendMessageA(HWND_BROADCAST, c.message, 0, 0);
    else
      dialog().SendMessage(c.message, c.wParam);
    EXPECT_TRUE(programEnded()) << c.name;
    ASSERT_FALSE(tray.empty()) << c.name;
    // Looks at the first call after the clear, as the window's destruction asks for the removal a
    // second time.
    EXPECT_EQ(tray.front().operation, static_cast<DWORD>(NIM_DELETE)) << c.name;
    EXPECT_EQ(dialog().State(), WATCH_STOPPED) << c.name;
    EXPECT_FALSE(dialog().VxdOpen()) << c.name;
    // Each case needs a new watcher. programEnded() has already taken the WM_QUIT, so the next one
    // starts without it.
    app.reset();
  }
  // An end of session that was cancelled changes nothing.
  start();
  dialog().SendMessage(WM_ENDSESSION, FALSE);
  EXPECT_TRUE(IsWindow(dialog().m_hWnd));
}

TEST_F(WatchTest, WithoutTheVxdTheProgramSaysSoAndEndsAtTheLinkTimer) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  const std::string installed = kestFolder() + "Feedwake.vxd";
  const std::string aside = kestFolder() + "Feedwake.vxd.aside";
  // The file is renamed instead of deleted, so that it can be put back for the other tests.
  ASSERT_TRUE(MoveFileA(installed.c_str(), aside.c_str()));
  start(false);
  // Put back at once: the watcher opens the VxD only while its window is created, so the later
  // steps do not need the file gone.
  MoveFileA(aside.c_str(), installed.c_str());
  EXPECT_FALSE(dialog().VxdOpen());
  // One box for two attempts: the message comes only after the bare name has failed as well.
  EXPECT_EQ(boxes, std::vector<std::string>{"Fail to load Feedwake.vxd"});
  EXPECT_TRUE(IsWindow(dialog().m_hWnd));  // made either way
  // The link timer finds no VxD and ends the program instead of trying again.
  fire(TIMER_LINK_WAIT);
  EXPECT_TRUE(programEnded());
}

// The program itself: a screenshot of its tray icon, and the end message.
TEST_F(WatchTest, ProgramShowsItsTrayIconAndEndsOnExitWatchDog) {
  writeIni("Enable Watch Dog", "Disable Watch Dog");
  // The watcher runs as a process of its own here, and a handler in this one could not see its
  // tray calls.
  SetTrayHandler(previousTray);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string exe = kestFolder() + "Feedwake.exe";
  ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                             kestFolder().c_str(), &startup, &process));
  HWND watch = nullptr;
  DWORD startTick = GetTickCount();
  while (!watch && GetTickCount() - startTick < 10000) {
    // "#32770" is the system's dialog class. The process id is compared as well, since another
    // watcher would have the same class and caption.
    HWND candidate = FindWindowA("#32770", "YLB");
    DWORD pid = 0;
    if (candidate) GetWindowThreadProcessId(candidate, &pid);
    if (pid == process.dwProcessId) watch = candidate;
    else Sleep(50);
  }
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(IsWindowVisible(watch));
  // The first link attempt comes after 2000 ms, so 2.5 s covers it.
  Sleep(2500);  // linked: the Running icon
  // Without a tray on the X display, the shell shows its icons in a
  // window of its own.
  HWND trayWindow = FindWindowA(nullptr, "Wine System Tray");
  // Used when no tray window is found: the top left corner of the screen.
  RECT area = {0, 0, 400, 100};
  if (trayWindow && IsWindowVisible(trayWindow)) GetWindowRect(trayWindow, &area);
  saveScreenArea(area, screenshotPath("feedwake-tray-running.bmp"));
  PostMessageA(watch, WM_USER + 1, 0, WM_LBUTTONDBLCLK);  // Stopped
  Sleep(500);
  saveScreenArea(area, screenshotPath("feedwake-tray-stopped.bmp"));
  // Taken away while the watcher is stopped, so the first poll after the restart is the one to
  // meet the missing scanner.
  KestSetAttached(FALSE);
  PostMessageA(watch, WM_USER + 1, 0, WM_LBUTTONDBLCLK);  // Running, then a busy poll
  // A double click starts polling at 1000 ms, so one poll falls within this wait.
  Sleep(1500);
  saveScreenArea(area, screenshotPath("feedwake-tray-linkerror.bmp"));
  KestSetAttached(TRUE);

  // A plain broadcast would wait for every window to answer; here a hung one is passed over, and
  // others get at most 2 s.
  SendMessageTimeoutA(HWND_BROADCAST, RegisterWindowMessageA("Exit Watch Dog"), 0, 0,
                      SMTO_ABORTIFHUNG, 2000, nullptr);
  // EXPECT rather than ASSERT, so that after a failure the lines below still run.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  // A watcher that did not end is stopped by force, so that it does not live on into other tests.
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
