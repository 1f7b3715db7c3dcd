/*
 * Runs a hidden dialog that links to the scanner through a VxD, polls its key register and shows
 * its state as a tray icon. The link timer comes first; once a link stands it gives way to the key
 * poll, which broadcasts a message or starts a command when a key bit is set. Register access
 * happens between claimPort and releasePort, and a refused claim turns the state to link error.
 * Timers go through startTimer and stopTimer, so timerPeriods_ tells which ones run.
 */
#include "WatchDialog.h"

#include <cstring>

#include "FeedwakeIds.h"
#include "TrayIcon.h"
#include "VxdLink.h"
#include "WatchApp.h"
#include "WatchSettings.h"

UINT enableWatchDogMessage = 0;
UINT disableWatchDogMessage = 0;
const UINT exitWatchDogMessage = RegisterWindowMessageA("Exit Watch Dog");

namespace {

constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;
constexpr UINT kTrayId = 129;

constexpr uint32_t kKeyRegister = 72;
constexpr uint8_t kKey1 = 0x40;
constexpr uint8_t kKey2 = 0x80;
constexpr uint32_t kPowerRegister = 67;
constexpr uint8_t kMotorPowerMask = 0xEF;  // clears bit 4
constexpr uint8_t kLampMask = 0xBF;        // clears bit 6

const char kFrontEndClass[] = "TForm1";
const char kFrontEndTitle[] = "Form1";

std::string windowsFolder() {
  char windows[MAX_PATH] = "";
  UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  // GetWindowsDirectoryA returns 0 on failure and the size it needs when the buffer is too short;
  // both give an empty string.
  return length && length < MAX_PATH ? windows : "";
}

}  // namespace

BEGIN_MESSAGE_MAP(CWatchDialog, CDialog)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_ENDSESSION()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
  ON_REGISTERED_MESSAGE(enableWatchDogMessage, OnEnableWatchDog)
  ON_REGISTERED_MESSAGE(disableWatchDogMessage, OnDisableWatchDog)
  ON_REGISTERED_MESSAGE(exitWatchDogMessage, OnExitWatchDog)
  ON_COMMAND(ID_WATCH_TOGGLE, OnToggle)
  ON_COMMAND(ID_WATCH_EXIT, OnExit)
END_MESSAGE_MAP()

CWatchDialog::CWatchDialog()
    : CDialog(IDD_WATCH),
      vxd_(INVALID_HANDLE_VALUE),
      timerPeriods_(),
      selectKeyMessage_(0),
      optionKeyMessage_(0),
      linkWaitFlag_(0),
      request_(),
      lastKeys_(0) {
  request_.state = WATCH_RUNNING;
}

CWatchDialog::~CWatchDialog() {
  // Destroying the window leads to OnDestroy, which closes the VxD and marks the handle invalid,
  // so the next line does not close it twice.
  if (m_hWnd) DestroyWindow();
  if (vxd_ != INVALID_HANDLE_VALUE) VxdCloseHandle(vxd_);
}

BOOL CWatchDialog::Create(CWnd* parent) { return CDialog::Create(IDD_WATCH, parent); }

UINT CWatchDialog::TimerPeriod(UINT_PTR id) const {
  // Ids outside 256 to 260 have no slot; TIMER_KEY_POLL, 257, reads slot 1.
  if (id < TIMER_LINK_WAIT || id > TIMER_FAST_POLL_END) return 0;
  return timerPeriods_[id - TIMER_LINK_WAIT];
}

// Creation and end.

int CWatchDialog::OnCreate(LPCREATESTRUCTA cs) {
  if (CDialog::OnCreate(cs) == -1) return -1;
  openVxd();
  return 0;
}

void CWatchDialog::openVxd() {
  // For C:\WINDOWS this is \\.\C:\WINDOWS\twain_32\Kest\Feedwake.vxd.
  const std::string installed = "\\\\.\\" + windowsFolder() + "\\twain_32\\Kest\\Feedwake.vxd";
  // For a VxD the delete-on-close flag does not erase the file: it lets Windows unload the driver
  // when the last handle closes.
  vxd_ = VxdCreateFileA(installed.c_str(), 0, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE,
                        nullptr);
  if (vxd_ == INVALID_HANDLE_VALUE)
    vxd_ = VxdCreateFileA("\\\\.\\Feedwake.vxd", 0, 0, nullptr, CREATE_NEW,
                          FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // The window lives on without it: the link timer ends the program.
  if (vxd_ == INVALID_HANDLE_VALUE)
    ShowMessageBox({m_hWnd, "Fail to load Feedwake.vxd", "", MB_ICONERROR, -1});
}

BOOL CWatchDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  menu_.LoadMenu(IDR_TRAY_MENU);
  WatchSettings settings = WatchSettings::read();
  selectKeyMessage_ = settings.selectKey.empty() ? 0 : RegisterWindowMessageA(settings.selectKey.c_str());
  optionKeyMessage_ = settings.optionKey.empty() ? 0 : RegisterWindowMessageA(settings.optionKey.c_str());
  command_ = settings.command;
  // The icon says Running before a link exists; the first attempt comes 2 s later, from the link
  // timer.
  setState(WATCH_RUNNING);
  addIcon();
  startTimer(TIMER_LINK_WAIT, LINK_WAIT_PERIOD);
  linkWaitFlag_ = 1;
  return TRUE;
}

// The common way out for closing, end of session, the exit message, the menu and a VxD that did
// not load. DestroyWindow leads on to OnDestroy, which stops the timers and closes the VxD.
void CWatchDialog::end() {
  setState(WATCH_STOPPED);
  removeIcon();
  DestroyWindow();
}

void CWatchDialog::OnClose() { end(); }

void CWatchDialog::OnEndSession(BOOL ending) {
  // Windows also sends this message with FALSE when the shutdown was called off; the watcher then
  // carries on.
  if (ending) end();
}

LRESULT CWatchDialog::OnExitWatchDog(WPARAM, LPARAM) {
  end();
  return 0;
}

void CWatchDialog::OnExit() { end(); }

void CWatchDialog::OnDestroy() {
  // After end() the icon is already gone; this call covers a window destroyed another way, as by
  // the destructor.
  removeIcon();
  menu_.DestroyMenu();
  for (UINT_PTR id = TIMER_LINK_WAIT; id <= TIMER_FAST_POLL_END; ++id) stopTimer(id);
  if (vxd_ != INVALID_HANDLE_VALUE) {
    VxdCloseHandle(vxd_);
    vxd_ = INVALID_HANDLE_VALUE;
  }
  CDialog::OnDestroy();
}

// State and tray icon.

void CWatchDialog::setState(WatchState state) { request_.state = state; }

namespace {

// The shell knows the icon by window and id together, so adding, changing and removing it must all
// pass the same pair.
NOTIFYICONDATAA trayRecord(HWND owner, WatchState state) {
  NOTIFYICONDATAA data = {};
  data.cbSize = WATCH_TRAY_RECORD_SIZE;
  data.hWnd = owner;
  data.uID = kTrayId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAY_NOTIFY;
  auto* app = static_cast<CWatchApp*>(AfxGetApp());
  const char* tip = "Running";
  data.hIcon = app ? app->runningIcon : nullptr;
  if (state == WATCH_STOPPED) {
    tip = "Stopped";
    data.hIcon = app ? app->stoppedIcon : nullptr;
  } else if (state == WATCH_LINK_ERROR) {
    tip = "Link Error";
    data.hIcon = app ? app->linkErrorIcon : nullptr;
  }
  // The short record has room for 64 tip characters, the closing null included.
  lstrcpynA(data.szTip, tip, 64);
  return data;
}

}  // namespace

void CWatchDialog::addIcon() {
  NOTIFYICONDATAA data = trayRecord(m_hWnd, State());
  TrayNotify(NIM_ADD, data);
}

void CWatchDialog::updateIcon() {
  NOTIFYICONDATAA data = trayRecord(m_hWnd, State());
  TrayNotify(NIM_MODIFY, data);
}

void CWatchDialog::removeIcon() {
  NOTIFYICONDATAA data = trayRecord(m_hWnd, State());
  TrayNotify(NIM_DELETE, data);
}

// The shell passes the mouse message in lParam.
LRESULT CWatchDialog::OnTrayNotify(WPARAM, LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    toggle(POLL_PERIOD);
  } else if (mouseMessage == WM_RBUTTONDOWN) {
    CMenu* popup = menu_.GetSubMenu(0);
    if (!popup) return 0;
    // The item keeps its id and only its text changes, so the command still reaches OnToggle. In a
    // link error it reads Start, greyed.
    popup->ModifyMenu(ID_WATCH_TOGGLE, MF_BYCOMMAND | MF_STRING, ID_WATCH_TOGGLE,
                      State() == WATCH_RUNNING ? "&Stop" : "&Start");
    popup->EnableMenuItem(ID_WATCH_TOGGLE,
                          MF_BYCOMMAND | (State() == WATCH_LINK_ERROR ? MF_GRAYED : MF_ENABLED));
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close when clicked away.
    SetForegroundWindow();
    popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y - 50, this);
  }
  return 0;
}

// A link error matches neither branch, so the state stays and the icon is only drawn again.
// startPeriod also delays the first poll: 1 s after a double click, 10 s from the menu.
void CWatchDialog::toggle(UINT startPeriod) {
  if (State() == WATCH_RUNNING) {
    setState(WATCH_STOPPED);
    stopTimer(TIMER_KEY_POLL);
  } else if (State() == WATCH_STOPPED) {
    setState(WATCH_RUNNING);
    startTimer(TIMER_KEY_POLL, startPeriod);
  }
  updateIcon();
}

void CWatchDialog::OnToggle() { toggle(MENU_START_POLL_PERIOD); }

// The driver's session messages.

LRESULT CWatchDialog::OnEnableWatchDog(WPARAM, LPARAM) {
  // Both delays count anew from this message: 30 s for the motor power, 480000 ms or 8 minutes for
  // the lamp.
  stopTimer(TIMER_MOTOR_OFF);
  stopTimer(TIMER_LAMP_OFF);
  startTimer(TIMER_MOTOR_OFF, MOTOR_OFF_DELAY);
  startTimer(TIMER_LAMP_OFF, LAMP_OFF_DELAY);
  setState(WATCH_RUNNING);
  updateIcon();
  startTimer(TIMER_KEY_POLL, POLL_PERIOD);
  return 0;
}

LRESULT CWatchDialog::OnDisableWatchDog(WPARAM, LPARAM) {
  setState(WATCH_STOPPED);
  updateIcon();
  stopTimer(TIMER_KEY_POLL);
  // The switch-off timers end as well, so neither can clear a power bit while the driver's session
  // runs.
  stopTimer(TIMER_MOTOR_OFF);
  stopTimer(TIMER_LAMP_OFF);
  return 0;
}

// Timers.

void CWatchDialog::startTimer(UINT_PTR id, UINT period) {
  // A period is noted only when SetTimer succeeds. For an id that already runs, SetTimer replaces
  // the old timer, so callers may change the period without stopping it first.
  if (SetTimer(id, period)) timerPeriods_[id - TIMER_LINK_WAIT] = period;
}

void CWatchDialog::stopTimer(UINT_PTR id) {
  if (!timerPeriods_[id - TIMER_LINK_WAIT]) return;
  KillTimer(id);
  timerPeriods_[id - TIMER_LINK_WAIT] = 0;
}

void CWatchDialog::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_LINK_WAIT:
      linkWait();
      break;
    case TIMER_KEY_POLL:
      pollKeys();
      break;
    case TIMER_MOTOR_OFF:
      switchOff(TIMER_MOTOR_OFF, kMotorPowerMask);
      break;
    case TIMER_LAMP_OFF:
      switchOff(TIMER_LAMP_OFF, kLampMask);
      break;
    case TIMER_FAST_POLL_END:
      stopTimer(TIMER_FAST_POLL_END);
      startTimer(TIMER_KEY_POLL, POLL_PERIOD);
      break;
    default:
      CDialog::OnTimer(id);
      break;
  }
}

// Repeats every 2 s until a link stands: a failed attempt leaves the timer running, a good one
// stops it and moves the flag from 1 to 2.
void CWatchDialog::linkWait() {
  if (vxd_ == INVALID_HANDLE_VALUE) {
    end();
    return;
  }
  if (linkWaitFlag_ != 1) return;
  // Clears the answer of the last attempt, so an old linked value cannot count for this one.
  std::memset(&request_.link, 0, sizeof request_.link);
  if (request(VXD_LINK, &request_.link, sizeof request_.link) && request_.link.linked) {
    setState(WATCH_RUNNING);
    updateIcon();
    stopTimer(TIMER_LINK_WAIT);
    linkWaitFlag_ = 2;
    startTimer(TIMER_KEY_POLL, POLL_PERIOD);
  } else {
    setState(WATCH_LINK_ERROR);
    updateIcon();
    request(VXD_NO_LINK, nullptr, 0);
  }
}

// A refused claim leaves the poll timer running, so the first poll that gets the port brings the
// state back to Running.
void CWatchDialog::pollKeys() {
  if (!claimPort()) {
    setState(WATCH_LINK_ERROR);
    updateIcon();
    // Started only when not yet running: polls come every second, and restarting a 30 s delay each
    // time would keep it from ever ending.
    if (!TimerPeriod(TIMER_MOTOR_OFF)) startTimer(TIMER_MOTOR_OFF, MOTOR_OFF_DELAY);
    if (!TimerPeriod(TIMER_LAMP_OFF)) startTimer(TIMER_LAMP_OFF, LAMP_OFF_DELAY);
    return;
  }
  setState(WATCH_RUNNING);
  updateIcon();
  lastKeys_ = readRegister(kKeyRegister);
  // Both bits may be set in one reading, as in 0xC0; key 1 is then handled before key 2.
  if (lastKeys_ & kKey1) keyAction(selectKeyMessage_);
  if (lastKeys_ & kKey2) keyAction(optionKeyMessage_);
  releasePort();
}

void CWatchDialog::keyAction(UINT message) {
  HWND frontEnd = ::FindWindowA(kFrontEndClass, kFrontEndTitle);
  if (frontEnd) {
    ::BringWindowToTop(frontEnd);
    // A name missing from Ostrl.ini registers nothing: there is nothing to send.
    if (message) ::SendMessageA(HWND_BROADCAST, message, 0, 0);
  } else if (!command_.empty()) {
    WinExec(command_.c_str(), SW_SHOW);
  }
  // Poll fast for a while: the user is at the scanner.
  stopTimer(TIMER_FAST_POLL_END);
  // The 30 s count from the latest key: one pressed at second 20 keeps the 200 ms poll until
  // second 50.
  startTimer(TIMER_FAST_POLL_END, FAST_POLL_TIME);
  startTimer(TIMER_KEY_POLL, FAST_POLL_PERIOD);
}

void CWatchDialog::switchOff(UINT_PTR id, uint8_t mask) {
  if (!claimPort()) {
    // Tried again a period later.
    setState(WATCH_LINK_ERROR);
    updateIcon();
    return;
  }
  // Clears one bit and writes the others back as read: 0x5A becomes 0x4A with the motor mask, then
  // 0x0A with the lamp mask.
  writeRegister(kPowerRegister, readRegister(kPowerRegister) & mask);
  stopTimer(id);
  releasePort();
}

// Requests to the sensor VxD; failures are not reported.

bool CWatchDialog::request(DWORD code, void* in, DWORD inSize) {
  DWORD out = 0, returned = 0;
  return VxdDeviceIoControl(vxd_, code, in, inSize, &out, sizeof out, &returned, nullptr) != FALSE;
}

bool CWatchDialog::claimPort() {
  request_.port.portCommand = VXD_PORT_CLAIM;
  request_.port.portResult = 0;
  request(VXD_PORT, &request_.port, sizeof request_.port);
  // The answer is read from the request record, which the VxD fills in place; 0 means the port was
  // granted.
  return request_.port.portResult == 0;
}

void CWatchDialog::releasePort() {
  request_.port.portCommand = VXD_PORT_RELEASE;
  request(VXD_PORT, &request_.port, sizeof request_.port);
}

// The record carries the address of value, and the VxD writes the byte there. A failed request
// reads as 0, which for the key register means no key.
uint8_t CWatchDialog::readRegister(uint32_t reg) {
  uint8_t value = 0;
  VxdRegisterRequest registerRequest{reg, &value};
  // The VxD takes the whole record whatever size is passed.
  return request(VXD_READ_REGISTER, &registerRequest, 4) ? value : 0;
}

void CWatchDialog::writeRegister(uint32_t reg, uint8_t value) {
  uint32_t slot = value;
  VxdRegisterRequest registerRequest{reg, &slot};
  request(VXD_WRITE_REGISTER, &registerRequest, 4);
}
