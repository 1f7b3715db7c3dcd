// The watcher's hidden dialog: the tray icon and its menu, the sensor VxD,
// key polling on timers and the switch-off timers of the motor power and
// the lamp.
#pragma once
#include <cstdint>
#include <string>

#include "ClassLib.h"
#include "RecordLayout.h"
#include "VxdRequests.h"

enum WatchState : uint32_t { WATCH_RUNNING = 1, WATCH_STOPPED = 2, WATCH_LINK_ERROR = 3 };

enum WatchTimer : UINT_PTR {
  TIMER_LINK_WAIT = 256,
  TIMER_KEY_POLL = 257,
  TIMER_MOTOR_OFF = 258,
  TIMER_LAMP_OFF = 259,
  TIMER_FAST_POLL_END = 260,
};

// The periods, in ms.
enum : UINT {
  LINK_WAIT_PERIOD = 2000,
  POLL_PERIOD = 1000,
  MENU_START_POLL_PERIOD = 10000,
  FAST_POLL_PERIOD = 200,
  FAST_POLL_TIME = 30000,
  MOTOR_OFF_DELAY = 30000,
  LAMP_OFF_DELAY = 480000,
};

#pragma pack(push, 1)
// What the sensor VxD reads and writes in place: the link record, the
// state and the port request, one after the other.
struct WatchRequestBlock {
  VxdLinkRecord link;
  uint32_t state;
  VxdPortRequest port;
};
#pragma pack(pop)
KEST_LAYOUT(WatchRequestBlock, 30, 30);
KEST_OFFSET(WatchRequestBlock, state, 18, 18);
KEST_OFFSET(WatchRequestBlock, port, 22, 22);

// The names the driver broadcasts at the start and end of a scanner
// session are read from Ostrl.ini; "Exit Watch Dog" ends the watcher.
extern UINT enableWatchDogMessage;
extern UINT disableWatchDogMessage;
extern const UINT exitWatchDogMessage;

class CWatchDialog : public CDialog {
 public:
  CWatchDialog();
  ~CWatchDialog() override;

  // The hidden dialog from template 132.
  BOOL Create(CWnd* parent = nullptr);

  WatchState State() const { return static_cast<WatchState>(request_.state); }
  bool VxdOpen() const { return vxd_ != INVALID_HANDLE_VALUE; }
  // The period a timer runs with, 0 when it is not running.
  UINT TimerPeriod(UINT_PTR id) const;

  BOOL OnInitDialog() override;

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnDestroy();
  void OnClose();
  void OnEndSession(BOOL ending);
  void OnTimer(UINT_PTR id);
  LRESULT OnTrayNotify(WPARAM, LPARAM mouseMessage);
  LRESULT OnEnableWatchDog(WPARAM, LPARAM);
  LRESULT OnDisableWatchDog(WPARAM, LPARAM);
  LRESULT OnExitWatchDog(WPARAM, LPARAM);
  void OnToggle();
  void OnExit();
  DECLARE_MESSAGE_MAP()

 private:
  void openVxd();
  void setState(WatchState state);
  void addIcon();
  void updateIcon();
  void removeIcon();
  void end();
  void startTimer(UINT_PTR id, UINT period);
  void stopTimer(UINT_PTR id);
  void toggle(UINT startPeriod);
  void linkWait();
  void pollKeys();
  void keyAction(UINT message);
  void switchOff(UINT_PTR id, uint8_t mask);
  bool request(DWORD code, void* in, DWORD inSize);
  bool claimPort();
  void releasePort();
  uint8_t readRegister(uint32_t reg);
  void writeRegister(uint32_t reg, uint8_t value);

  HANDLE vxd_;
  UINT timerPeriods_[5];
  UINT selectKeyMessage_;
  UINT optionKeyMessage_;
  int linkWaitFlag_;  // 1 waiting for the scanner, 2 linked
  WatchRequestBlock request_;
  uint8_t lastKeys_;
  CMenu menu_;
  std::string command_;
};
