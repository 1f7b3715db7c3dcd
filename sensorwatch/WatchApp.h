// The sensor watch program's application object: the three tray icons and
// the hidden dialog that does the work.
#pragma once
#include "ClassLib.h"
#include "WatchDialog.h"

class CWatchApp : public CWinApp {
 public:
  CWatchApp();
  BOOL InitInstance() override;

  HICON runningIcon;
  HICON stoppedIcon;
  HICON linkErrorIcon;
  CWatchDialog dialog;
};
