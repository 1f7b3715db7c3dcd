#include "DriverWait.h"

#include <initializer_list>

#include "ScannerDialogHooks.h"
#include "ScannerDialogWindow.h"
#include "ScannerSession.h"

namespace {

struct EntryCall {
  TarvDrvProc entry;
  DriverParams* record;
  LONG result;
};

DWORD WINAPI runEntry(void* parameter) {
  EntryCall& call = *static_cast<EntryCall*>(parameter);
  call.result = call.entry(call.record);
  return 0;
}

// Until the thread has ended. Every look at the queue answers the messages
// sent meanwhile; of the queued ones only paints are taken.
void paintAndAnswerUntilDone(HANDLE thread) {
  for (;;) {
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE | QS_PAINT, MWMO_INPUTAVAILABLE);
    if (woke != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE))
      DispatchMessageA(&msg);
  }
}

// Input that came before the wait began was made while the caller did not
// show that it waited: it is not dropped.
struct Dropping {
  DWORD since;
  HWND kept;  // the busy scanner dialog, whose clicks stay
  bool keepEscape;
};

bool cameDuringWait(const MSG& msg, DWORD since) { return LONG(msg.time - since) >= 0; }

// Posted and hardware messages of the range for the window (null: any) and
// its children, each queue in the order its messages came.
template <typename Keep>
void dropRange(HWND window, UINT first, UINT last, DWORD since, Keep keep) {
  for (UINT queue : {UINT(PM_QS_POSTMESSAGE), UINT(PM_QS_INPUT)}) {
    MSG msg;
    while (PeekMessageA(&msg, window, first, last, PM_NOREMOVE | queue) && cameDuringWait(msg, since) && !keep(msg))
      PeekMessageA(&msg, window, first, last, PM_REMOVE | queue);
  }
}

void dropMouseOf(HWND window, DWORD since) {
  const auto none = [](const MSG&) { return false; };
  dropRange(window, WM_MOUSEFIRST, WM_MOUSELAST, since, none);
  dropRange(window, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, since, none);
}

BOOL CALLBACK dropMouseOfChild(HWND child, LPARAM dropping) {
  dropMouseOf(child, reinterpret_cast<const Dropping*>(dropping)->since);
  return TRUE;
}

BOOL CALLBACK dropMouseOfWindow(HWND window, LPARAM dropping) {
  const Dropping& d = *reinterpret_cast<const Dropping*>(dropping);
  if (window == d.kept) return TRUE;
  dropMouseOf(window, d.since);
  EnumChildWindows(window, dropMouseOfChild, dropping);
  return TRUE;
}

void dropInputOfWait(DWORD since) {
  // Input the system still holds for the thread is queued first.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
  const Dropping dropping = {since, DialogIsBusy() ? GetScannerDialogWindow() : nullptr, sessionOpen != 0};
  EnumThreadWindows(GetCurrentThreadId(), dropMouseOfWindow, reinterpret_cast<LPARAM>(&dropping));
  // An Esc stays first among the keys for the transfer to see, and so does
  // whatever came after it.
  dropRange(nullptr, WM_KEYFIRST, WM_KEYLAST, since,
            [&dropping](const MSG& msg) { return dropping.keepEscape && msg.wParam == VK_ESCAPE; });
}

}  // namespace

LONG CallDriverWaiting(TarvDrvProc entry, DriverParams* record) {
  EntryCall call = {entry, record, 0};
  HANDLE thread = CreateThread(nullptr, 0, runEntry, &call, 0, nullptr);
  if (!thread) return entry(record);
  const DWORD since = GetTickCount();
  const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  paintAndAnswerUntilDone(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  dropInputOfWait(since);
  SetCursor(previous);
  return call.result;
}
