// What the scan tests and the scan benchmark share: the scanner's user on
// a timer, the prefix's settings for a scan with the package's source, and
// the scan they ask for.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KivIds.h"
#include "ScanSettings.h"
#include "ScannerControl.h"
#include "ScreenShot.h"
#include "TestSheets.h"
#include "TwainSession.h"

constexpr char kScannerDialog[] = "Lintra TWAIN Module 32-bit (EPP mode)";
constexpr char kSourceName[] = "Lintra Twain Module 32(Epp Mode)";
constexpr UINT kFunButton = 1002;
constexpr WPARAM kPressScan = 1, kPressClose = 4;

inline std::string windowsFolder() {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

inline std::string driverIni() { return windowsFolder() + "\\twain_32\\kest\\data\\kest32.ini"; }

inline std::string profileText(const char* file, const char* section, const char* key) {
  char text[MAX_PATH] = "";
  GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
  return text;
}

// A visible top-level window of this process with the caption.
inline HWND shownWindow(const char* caption) {
  HWND window = FindWindowA(nullptr, caption);
  return window && IsWindowVisible(window) ? window : nullptr;
}

// The user's hand: a click of the left (or the right) button at a point of
// the screen.
inline void clickAtScreen(POINT at, bool right = false) {
  SetCursorPos(at.x, at.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

// A click in the middle of a rectangle of the window's client area.
inline void clickAt(HWND window, const RECT& area) {
  POINT at = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ClientToScreen(window, &at);
  clickAtScreen(at);
}

// A key typed with the modifiers held (VK_CONTROL, VK_MENU, ...): the
// modifiers down, the key down and up, the modifiers up.
inline void typeKey(WORD key, std::vector<WORD> held = {}) {
  std::vector<INPUT> input;
  auto add = [&input](WORD vk, bool up) {
    INPUT one = {};
    one.type = INPUT_KEYBOARD;
    one.ki.wVk = vk;
    one.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    input.push_back(one);
  };
  for (WORD vk : held) add(vk, false);
  add(key, false);
  add(key, true);
  for (auto vk = held.rbegin(); vk != held.rend(); ++vk) add(*vk, true);
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

inline void pressCtrlN() { typeKey('N', {VK_CONTROL}); }

// The top-level window that shows at the middle of a window, as the user
// sees it.
inline HWND windowSeenAtMiddleOf(HWND window) {
  RECT area = {};
  GetWindowRect(window, &area);
  const POINT middle = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  HWND seen = WindowFromPoint(middle);
  return seen ? GetAncestor(seen, GA_ROOT) : nullptr;
}

// A menu of this thread is open (the menu bar's or a pop-up's).
inline bool menuOpen() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE);
}

inline RECT windowArea(HWND window) {
  RECT area = {};
  GetWindowRect(window, &area);
  return area;
}

inline POINT middleOf(const RECT& area) { return {(area.left + area.right) / 2, (area.top + area.bottom) / 2}; }

// The test's hand on a timer of its thread, run from whatever loop takes
// the messages then (the scan's, a box's, a dialog's, the scanner's).
struct Hand {
  std::function<void()> tick;
  UINT_PTR timer = 0;
  static Hand*& current() {
    static Hand* hand = nullptr;
    return hand;
  }
  explicit Hand(std::function<void()> step) : tick(std::move(step)) {
    current() = this;
    timer = SetTimer(nullptr, 0, 20, onTimer);
  }
  ~Hand() {
    KillTimer(nullptr, timer);
    current() = nullptr;
  }
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (current()) current()->tick();
  }
};

// A message box of this process that the class library's seam did not take
// (the engine's, or any when the test removed the seam's handler).
struct ShownBox {
  std::string text;
  HWND owner;
  BOOL ownerEnabled;  // while the box is up
};

inline BOOL CALLBACK findShownBox(HWND window, LPARAM lParam) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (process != GetCurrentProcessId() || std::strcmp(name, "#32770") || !IsWindowVisible(window) ||
      !GetDlgItem(window, 0xFFFF))
    return TRUE;
  // The scanner dialog and its panels hold unnamed statics too, with no text.
  char text[256] = "", caption[128] = "";
  GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
  GetWindowTextA(window, caption, sizeof caption);
  if (!text[0] || std::strcmp(caption, kScannerDialog) == 0) return TRUE;
  *reinterpret_cast<HWND*>(lParam) = window;
  return FALSE;
}

// The first such box still unanswered, or none.
inline HWND shownMessageBox() {
  HWND found = nullptr;
  EnumWindows(findShownBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The person at the scanner, on a timer of the test's thread (which the
// nested loops of the scan and of every modal window keep running).
struct ScannerUser {
  WPARAM button = 0;       // pressed once the scanner dialog shows
  bool pressed = false;
  int largeChoice = -1;    // dialog 144: -1 Cancel, 0 Option 1, 1 Option 2
  std::string largeShot;   // a screenshot of dialog 144 when named
  bool largeSeen = false;
  std::vector<std::string> engineBoxes;
  std::vector<ShownBox> shownBoxes;  // the same boxes, with their owners
  WPARAM boxAnswer = IDOK;
  std::function<void()> whileBoxUp;  // runs before a box is answered
  std::function<bool(HWND)> holdBox;  // keeps the box unanswered while it returns true
  WPARAM afterBox = 0;     // pressed once a box has come and gone
  bool boxSeen = false;
  std::function<bool(HWND)> beforePress;  // runs until it returns true
  UINT_PTR timer = 0;

  static ScannerUser*& current() {
    static ScannerUser* user = nullptr;
    return user;
  }
  void start() {
    current() = this;
    timer = SetTimer(nullptr, 0, 20, tick);
  }
  ~ScannerUser() {
    if (timer) KillTimer(nullptr, timer);
    current() = nullptr;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    ScannerUser* user = current();
    if (!user) return;
    if (HWND large = shownWindow("Scanning a large Image")) {
      user->largeSeen = true;
      if (!user->largeShot.empty()) {
        RedrawWindow(large, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        saveWindowShot(large, screenshotPath(user->largeShot));
        user->largeShot.clear();
      }
      if (user->largeChoice >= 0)
        SendDlgItemMessageA(large, user->largeChoice == 0 ? IDC_LARGE_OPTION1 : IDC_LARGE_OPTION2, BM_CLICK, 0, 0);
      PostMessageA(large, WM_COMMAND, user->largeChoice >= 0 ? IDOK : IDCANCEL, 0);
      return;
    }
    if (HWND box = shownMessageBox()) {
      user->boxSeen = true;
      if (user->holdBox && user->holdBox(box)) return;
      char text[256] = "";
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      HWND owner = GetWindow(box, GW_OWNER);
      user->engineBoxes.push_back(text);
      user->shownBoxes.push_back({text, owner, owner && IsWindowEnabled(owner)});
      if (user->whileBoxUp) user->whileBoxUp();
      PostMessageA(box, WM_COMMAND, user->boxAnswer, 0);
    }
    HWND dialog = shownWindow(kScannerDialog);
    if (dialog && user->boxSeen && user->afterBox) {
      PostMessageA(dialog, kFunButton, user->afterBox, 0);
      user->afterBox = 0;
      return;
    }
    if (!dialog || user->pressed || !user->button) return;
    if (user->beforePress && !user->beforePress(dialog)) return;
    user->pressed = true;
    PostMessageA(dialog, kFunButton, user->button, 0);
  }
};

// A job of the scanner dialog, checked: colour at 100 dpi over the frame
// (1, 0.5)-(3, 1.5) inches, 200 x 100 pixels. The dialog's Scan takes one
// page for each checked job.
inline void writeColourJob(const std::string& path, uint32_t index, bool current, uint16_t resolution = 100) {
  std::vector<unsigned char> bytes;
  auto put = [&bytes](const void* data, size_t size) {
    const auto* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + size);
  };
  const unsigned char header[24] = {'T', 'a', 'r', 'v', 0, 0, 0, 0, 10, 0, 16, 0, 242, 0};
  put(header, sizeof header);
  char title[50] = {};
  std::snprintf(title, sizeof title, "Colour page %u", static_cast<unsigned>(index + 1));
  put(title, sizeof title);
  const uint32_t flags = 2u | (current ? 8u : 0u);  // checked, current
  put(&flags, 4);
  put(&index, 4);
  ScanSettings s = {};
  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  s.bitsPerSample = 8;
  s.scannerType = 5;
  s.material = 1;
  s.resolution = resolution;
  s.reserved1 = s.reserved2 = 2000;
  s.frameLeft = 1000;
  s.frameTop = 500;
  s.frameRight = 3000;
  s.frameBottom = 1500;
  for (int c = 0; c < CHANNEL_SLOTS; ++c) {
    s.reserved5[c] = s.gamma[c] = 1.0f;
    s.highlight[c] = s.outHighlight[c] = 255;
  }
  s.threshold = 128;
  put(&s, sizeof s);
  const uint16_t counts[4] = {2, 2, 2, 2};
  put(counts, sizeof counts);
  const uint32_t identity[4] = {0, 0, 255, 255};
  for (int c = 0; c < 4; ++c) put(identity, sizeof identity);
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The package's source as the default, its work files in a folder of the
// caller's with `jobs` colour jobs, no lamp settling, short device waits;
// all as it was again when this goes.
class ScanSettingsScope {
 public:
  ScanSettingsScope(const std::string& workFolder, int jobs) {
    for (int i = 0; i < jobs; ++i)
      writeColourJob(workFolder + "\\job" + std::to_string(i + 1) + ".job", static_cast<uint32_t>(i), i == 0);
    savedDefault = profileText("win.ini", "TWAIN", "Default Source");
    WriteProfileStringA("TWAIN", "Default Source", (windowsFolder() + "\\twain_32\\kest\\VEMOACQ.ds").c_str());
    for (int i = 0; i < 3; ++i) saved[i] = profileText(driverIni().c_str(), keys[i].section, keys[i].key);
    const std::string values[3] = {"0", "500", workFolder + "\\"};
    for (int i = 0; i < 3; ++i)
      WritePrivateProfileStringA(keys[i].section, keys[i].key, values[i].c_str(), driverIni().c_str());
    KestReset();
  }
  ~ScanSettingsScope() {
    CloseTwainSession();
    KestReset();
    WriteProfileStringA("TWAIN", "Default Source", savedDefault.empty() ? nullptr : savedDefault.c_str());
    for (int i = 0; i < 3; ++i)
      WritePrivateProfileStringA(keys[i].section, keys[i].key, saved[i].empty() ? nullptr : saved[i].c_str(),
                                 driverIni().c_str());
  }

 private:
  struct Key {
    const char* section;
    const char* key;
  };
  const Key keys[3] = {{"Driver", "Settle Time"}, {"Driver", "Device Timeout"}, {"Path", "WorkPath"}};
  std::string savedDefault, saved[3];
};

