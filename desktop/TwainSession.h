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
  // The main window was closed while the session was open: the session is
  // ended from the level that opened it, never inside a call into the
  // source, and the window is closed again once the session has ended.
  bool closeWanted = false;
  // Calls into the source manager still running (a source may dispatch
  // messages while it waits), and a close asked for under one of them or
  // refused by the source: the session stays until the call has returned
  // and is closed then.
  int callsRunning = 0;
  bool closeDeferred = false;
  // A failed start whose source refused its close: no command is left to
  // close the session, so the main window's next close tries again.
  bool leftOpen = false;
  // The source's enable failed with TWCC_OPERATIONERROR: by TWAIN's rule
  // the source has told the user already, so the program adds no box.
  bool sourceToldUser = false;
};

TwainSession& TheTwainSession();

// 12 when the session is open (or, for 0x30A, the selection ran); else the
// number of the step that failed, 0 when a session is open already.
int OpenTwainSession(HWND parent, int mode);
// Ends the session, or, under a call into the source or when the source
// refuses its close, leaves it for a later call once that call returned
// (closeDeferred).
void CloseTwainSession();
// Posts the main window's close that waited for the session, once the
// session has ended; called by the commands that open one, as they end.
void CarryOutWaitingClose();
BOOL IsTwainSessionOpen();
// Tries again to close a session that a failed start left open (its source
// refused its close). FALSE while the source still refuses; TRUE when no
// such session is left (none was, or it has closed now).
BOOL CloseSessionLeftOpen();
int ProcessTwainEvent(MSG* message);

