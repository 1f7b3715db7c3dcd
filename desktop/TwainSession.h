// The desktop program's one TWAIN session: the source manager loaded by
// name at each session, the default source opened for file transfers of
// BMP files into the Desktop folder and enabled with its user interface,
// and every transferred file handed to the document as a page.
#pragma once
#include <windows.h>

#include "Twain.h"

// Session modes.
constexpr int kTwainFileTransfer = 1;
constexpr int kTwainSelectSource = 0x30A;

// OpenTwainSession's result when the session is ready (or the source
// selection ran).
constexpr int kTwainReady = 12;

// ProcessTwainEvent's results.
enum : int {
  kTwainNotSourceEvent = 0,
  kTwainEndedEarly = 1,
  kTwainTransfersDone = 2,
  kTwainCloseRequested = 3,
  kTwainSourceEvent = 4,
};

// The session as the program keeps it, process-wide.
struct TwainSession {
  int state = 1;  // 1 nothing loaded ... 6 transferring
  HMODULE library = nullptr;
  DSMENTRYPROC entry = nullptr;
  HWND parent = nullptr;
  int mode = 0;
  TW_IDENTITY application{};
  TW_IDENTITY source{};
  TW_USERINTERFACE userInterface{};
  TW_SETUPFILEXFER fileTransfer{};
  int firstImageDone = 0;
  // The stack this scan's first image became; later pages join it.
  void* scanStack = nullptr;
  // The file created for the next transfer and not yet written.
  char preparedFile[MAX_PATH] = "";
  // The main window was closed during the scan: the scan's loop ends the
  // session from its own level, never inside a call into the source, and
  // closes the window again afterwards.
  bool closeWanted = false;
};

TwainSession& TheTwainSession();

// 12 when the session is open (or, for 0x30A, the selection ran); else the
// number of the step that failed, 0 when a session is open already.
int OpenTwainSession(HWND parent, int mode);
void CloseTwainSession();
BOOL IsTwainSessionOpen();
int ProcessTwainEvent(MSG* message);

