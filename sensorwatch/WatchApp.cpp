/*
 * Starts the watcher: icons and message numbers must be ready before the hidden dialog is created,
 * because creating it already adds the tray icon.
 */
#include "WatchApp.h"

#include "FeedwakeIds.h"
#include "WatchSettings.h"

CWatchApp::CWatchApp()
    : CWinApp("Feedwake"), runningIcon(nullptr), stoppedIcon(nullptr), linkErrorIcon(nullptr) {}

BOOL CWatchApp::InitInstance() {
  runningIcon = LoadIcon(IDI_RUNNING);
  stoppedIcon = LoadIcon(IDI_STOPPED);
  linkErrorIcon = LoadIcon(IDI_LINK_ERROR);
  Enable3dControls();
  WatchSettings settings = WatchSettings::read();
  // A name left empty in the ini gives the number 0 and registers nothing.
  enableWatchDogMessage =
      settings.enableWatchDog.empty() ? 0 : RegisterWindowMessageA(settings.enableWatchDog.c_str());
  disableWatchDogMessage =
      settings.disableWatchDog.empty() ? 0 : RegisterWindowMessageA(settings.disableWatchDog.c_str());
  if (!dialog.Create()) return FALSE;
  m_pMainWnd = &dialog;
  return TRUE;
}
