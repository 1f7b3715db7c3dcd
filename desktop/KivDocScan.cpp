// Scanning through TWAIN: New Scan with its own message loop, scans asked
// for by other programs, the choice of the source, and each transferred
// file made a page of the desktop.
#include <algorithm>
#include <vector>

#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "ScanLargeImageDlg.h"
#include "TwainSession.h"
#include "WaitCursor.h"

namespace {

HWND mainWindow() {
  CWnd* main = KivApp()->m_pMainWnd;
  return main ? main->m_hWnd : nullptr;
}

// The scanner dialog is gone: as after the program's own dialogs, the main
// window is active and the view holds the keyboard, whatever of the
// program the user clicked meanwhile (the scanner dialog is modeless). Not
// while a window of the program is modal, nor once the user went on to
// another program.
void giveBackToView() {
  HWND main = mainWindow();
  if (!main || !::IsWindowVisible(main) || !::IsWindowEnabled(main)) return;
  HWND front = ::GetForegroundWindow();
  if (front && ::GetWindowThreadProcessId(front, nullptr) != ::GetCurrentThreadId()) return;
  if (front != main) ::SetForegroundWindow(main);
  CWnd* view = KivApp()->GetActiveView();
  ::SetFocus(view ? view->m_hWnd : main);
}

// Keys and other input of the main window or a window in it; the source's
// windows (its dialog, tool windows and boxes) are owned by the main window
// but not in it.
bool inMainWindow(HWND window) {
  HWND main = mainWindow();
  return window && main && ::GetAncestor(window, GA_ROOT) == main;
}

// The owner chain of a top-level window reaches the main window: the
// source's dialog, its tool windows and boxes, and the program's own modal
// windows during a session.
bool ownedByMain(HWND window, HWND main) {
  for (HWND owner = ::GetWindow(window, GW_OWNER); owner; owner = ::GetWindow(owner, GW_OWNER))
    if (owner == main) return true;
  return false;
}

struct ThreadWindows {
  HWND main;
  std::vector<HWND> found;
};

BOOL CALLBACK collectUsable(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<ThreadWindows*>(lParam);
  if (::IsWindowVisible(window) && ::IsWindowEnabled(window) && ownedByMain(window, search->main))
    search->found.push_back(window);
  return TRUE;
}

bool bringSourceWindowForward();

// Modality between the program and the source while a session is open.
// The source's windows are modeless pop-ups owned by the main window:
// - While the source's dialog waits on a window of its own (a message box,
//   a modal dialog), which disabled it, the main window is locked too:
//   under a question of the scan the desktop takes no input and a click on
//   it cannot hide the question. Seen in the dialog's WM_ENABLE, in
//   whatever loop the source waits; the lock holds as long as the source
//   waits, even where a window of the program's own ends meanwhile.
// - While a box or modal window of the program waits (told by the class
//   library's modal roads), the source's windows take no input either: a
//   click on them leaves the program's window in front. Once it has gone
//   they are usable again, and the source's window comes forward when the
//   user worked in it.
class SourceModalLock {
 public:
  SourceModalLock() {
    current = this;
    hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, watch, nullptr, ::GetCurrentThreadId());
    previousWatcher = SetModalWindowWatcher([this](bool begins) { programModal(begins); });
  }
  ~SourceModalLock() { End(); }
  SourceModalLock(const SourceModalLock&) = delete;
  SourceModalLock& operator=(const SourceModalLock&) = delete;
  // With the scan's loop, before the main window takes the keyboard back.
  void End() {
    if (current != this) return;
    if (hook) ::UnhookWindowsHookEx(hook);
    hook = nullptr;
    SetModalWindowWatcher(std::move(previousWatcher));
    current = nullptr;
    for (HWND window : held) enable(window, TRUE);
    held.clear();
    waitedBoxes.clear();
    sourceWaits = false;
    release();
  }
  // At each message taken from the queue, in any loop.
  static void keepOrder() {
    if (current) current->order();
  }

 private:
  static LRESULT CALLBACK watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && current && !current->changing) {
      if (sent->message == WM_ENABLE) current->follow(sent->hwnd, sent->wParam != 0);
      if (sent->message == WM_DESTROY) current->boxGone(sent->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  void follow(HWND window, bool enabled) {
    HWND main = mainWindow();
    if (!main) return;
    if (window == main) {
      // The program's window gave the main window back (it ends) while a
      // box of the source still waits: the lock holds.
      if (enabled) {
        noteWaitedBoxes();
        if (sourceWaits || !waitedBoxes.empty()) {
          locked = false;
          lock();
        }
      }
      return;
    }
    if (::GetWindow(window, GW_OWNER) != main) return;
    sourceWaits = !enabled;
    if (enabled) {
      release();
    } else if (programDepth == 0) {
      lock();
    }
  }
  bool isHeld(HWND window) const { return std::find(held.begin(), held.end(), window) != held.end(); }
  // The boxes the source put up while the program's window held its
  // windows: each found its owner disabled, so leaves it so when it goes.
  void noteWaitedBoxes() {
    HWND main = mainWindow();
    ThreadWindows search{main, {}};
    if (main) ::EnumThreadWindows(::GetCurrentThreadId(), collectUsable, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.found) {
      HWND owner = ::GetWindow(box, GW_OWNER);
      if (owner == main || !isHeld(owner) || isHeld(box)) continue;
      if (std::find(waitedBoxes.begin(), waitedBoxes.end(), box) == waitedBoxes.end()) waitedBoxes.push_back(box);
    }
  }
  // Its owner is given back with the other held windows once the
  // program's window has ended (the box, nested in its loop, ends first).
  void boxGone(HWND window) {
    const auto box = std::find(waitedBoxes.begin(), waitedBoxes.end(), window);
    if (box == waitedBoxes.end()) return;
    waitedBoxes.erase(box);
    release();
  }
  void programModal(bool begins) {
    HWND main = mainWindow();
    if (begins) {
      if (programDepth++ > 0 || !main) return;
      ThreadWindows search{main, {}};
      ::EnumThreadWindows(::GetCurrentThreadId(), collectUsable, reinterpret_cast<LPARAM>(&search));
      held = search.found;
      // The source's window the user worked in gets the activation back;
      // the main window, when it had it, keeps it.
      giveBack = isHeld(::GetActiveWindow());
      for (HWND window : held) enable(window, FALSE);
      return;
    }
    if (programDepth == 0 || --programDepth > 0) return;
    const std::vector<HWND> released = std::move(held);
    held.clear();
    for (HWND window : released)
      if (::IsWindow(window)) enable(window, TRUE);
  }
  void order() {
    HWND main = mainWindow();
    if (!main) return;
    KeepOwnedWindowsAbove(main);
    if (!giveBack || programDepth > 0) return;
    giveBack = false;
    // The user is not taken from another program.
    HWND front = ::GetForegroundWindow();
    if (!front || ::GetWindowThreadProcessId(front, nullptr) == ::GetCurrentThreadId()) bringSourceWindowForward();
  }
  void enable(HWND window, BOOL on) {
    ++changing;
    ::EnableWindow(window, on);
    --changing;
  }
  void lock() {
    HWND main = mainWindow();
    if (locked || !main || !::IsWindowEnabled(main)) return;
    locked = true;
    enable(main, FALSE);
  }
  void release() {
    if (!locked || sourceWaits || !waitedBoxes.empty()) return;
    locked = false;
    HWND main = mainWindow();
    if (main && ::IsWindow(main)) enable(main, TRUE);
  }

  static SourceModalLock* current;
  HHOOK hook = nullptr;
  ModalWindowWatcher previousWatcher;
  int changing = 0;
  bool locked = false;
  bool sourceWaits = false;
  bool giveBack = false;
  int programDepth = 0;
  std::vector<HWND> held;
  std::vector<HWND> waitedBoxes;
};

SourceModalLock* SourceModalLock::current = nullptr;

// A click on the main window (its caption, its close box, its menu bar)
// can raise it over the source's dialog in whichever loop takes the click:
// the scan's, a box's, or the source's own while it transfers a page. Each
// message taken from the queue in any of them puts the dialog back first,
// right above the main window: a window of the program that waits stays
// above it.
class OwnedWindowsKeeper {
 public:
  OwnedWindowsKeeper() : hook(::SetWindowsHookExA(WH_GETMESSAGE, watch, nullptr, ::GetCurrentThreadId())) {}
  ~OwnedWindowsKeeper() {
    if (hook) ::UnhookWindowsHookEx(hook);
  }
  OwnedWindowsKeeper(const OwnedWindowsKeeper&) = delete;
  OwnedWindowsKeeper& operator=(const OwnedWindowsKeeper&) = delete;

 private:
  static LRESULT CALLBACK watch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) SourceModalLock::keepOrder();
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook;
};

// New Scan while the session shows its dialog: the dialog (or the box it
// waits on) comes to the front; false when the session shows none.
bool bringSourceWindowForward() {
  const std::vector<HWND> owned = VisibleOwnedWindows(mainWindow());
  if (owned.empty()) return false;
  HWND front = ::GetLastActivePopup(owned.front());
  if (!front || !::IsWindowVisible(front)) front = owned.front();
  ::SetForegroundWindow(front);
  ::SetActiveWindow(front);
  ::BringWindowToTop(front);
  return true;
}

bool onDesktop(const CObList& desktop, const void* stack) {
  return stack && desktop.Find(const_cast<CObject*>(static_cast<const CObject*>(stack))) != nullptr;
}

// The user's file for a scan too large for memory, asked for as Save Image
// As asks with its bitmap row; empty when cancelled.
CString askLargeScanPath() {
  const ImageFormatEntry& bitmap = imageFormatTable[0];
  CString filter;
  filter.LoadString(bitmap.filterStringId);
  filter += "|";
  CString path;
  if (!askSavePath(filter, IDS_SAVE_IMAGE_AS, 1, 1, [&](DWORD) { return bitmap.extension; }, path)) return CString();
  return path;
}

// The scan file in the place of the user's file: moved on the same disk,
// else copied; either way the user's old file gives way only to a whole new
// one on the disk. The system's error of the failed copy, taken before the
// wait cursor goes; NO_ERROR once the scan is in place.
DWORD putLargeScan(const char* file, const char* chosen) {
  if (CFile::ReplaceFlushed(file, chosen)) return NO_ERROR;
  CWaitCursor wait;
  if (!CopyFileData(file, chosen)) {
    const DWORD error = ::GetLastError();
    return error != NO_ERROR ? error : ERROR_WRITE_FAULT;
  }
  ::DeleteFileA(file);
  return NO_ERROR;
}

}  // namespace

void CKivDoc::OnNewScan() {
  // A session that a failed start left open (its source refused to close)
  // is closed first; the scan goes on once it is.
  if (!CloseSessionLeftOpen()) {
    // Another program that asked is answered before the user is told.
    if (scanRequester) ::ReplyMessage(0);
    scanRequester = nullptr;
    ShowMessageBox(IDP_SCANNER_NOT_CLOSED_FOR_SCAN, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A scan asked for while one runs leaves the running one's state alone;
  // the user is shown the scanner dialog that waits for them.
  if (IsTwainSessionOpen()) {
    if (TheTwainSession().state < 5 || !bringSourceWindowForward())
      ShowMessageBox(IDP_TWAIN_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  lastActionCompleted = 0;
  const int opened = OpenTwainSession(mainWindow(), kTwainFileTransfer);
  if (scanRequester) ::ReplyMessage(opened == kTwainReady ? 1 : 0);
  if (opened != kTwainReady) {
    if (!TheTwainSession().sourceToldUser) ShowMessageBox(IDP_TWAIN_FAILED, MB_OK | MB_ICONEXCLAMATION);
    scanRequester = nullptr;
    CarryOutWaitingClose();
    return;
  }
  MSG message;
  bool running = true;
  // The session ends here, at the loop's own level; a source that still
  // waits keeps it (and the loop) until a later message.
  auto endSession = [&running] {
    CloseTwainSession();
    running = IsTwainSessionOpen();
  };
  SourceModalLock modalLock;
  OwnedWindowsKeeper keepAbove;
  while (running) {
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit belongs to the program's own loop: it is put back, and the
      // session does not outlive it.
      CloseTwainSession();
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1) {
      CloseTwainSession();
      break;
    }
    switch (ProcessTwainEvent(&message)) {
      case kTwainNotSourceEvent:
        // The main window works as in the program's own loop, shortcuts
        // included (New Scan then shows the dialog). The source's windows
        // keep their keys: from them the walk would go on to their owner,
        // the main window, and its shortcuts would act on the desktop.
        if (!inMainWindow(message.hwnd) || !KivApp()->PreTranslateMessage(&message)) {
          ::TranslateMessage(&message);
          ::DispatchMessageA(&message);
        }
        break;
      case kTwainEndedEarly:
        endSession();
        break;
      case kTwainTransfersDone:
        lastActionCompleted = 1;
        endSession();
        break;
      case kTwainCloseRequested:
        running = IsTwainSessionOpen();
        break;
      default:
        break;
    }
    // The main window's close waits for the session (it closes once the
    // session has ended); a close left while the source was busy, now.
    if (running && (TheTwainSession().closeWanted || TheTwainSession().closeDeferred)) endSession();
  }
  modalLock.End();
  giveBackToView();
  if (scanRequester) {
    HWND requester = scanRequester;
    scanRequester = nullptr;
    if (::IsWindow(requester)) ::SendMessageA(requester, WM_KIV_SCAN_DONE, 0, 0);
  }
  // Last: the close takes the document away.
  CarryOutWaitingClose();
}

void CKivDoc::ScanForRequester(HWND requester) {
  // A second request while a scan runs is refused at once; the first
  // requester keeps its answer to come. A session that only a refused
  // close left open is tried again, as New Scan does.
  if (IsTwainSessionOpen() && !TheTwainSession().leftOpen) return;
  scanRequester = requester;
  OnNewScan();
}

BOOL CKivDoc::DoScan() {
  OnNewScan();
  return lastActionCompleted;
}

void CKivDoc::OnSelectSource() {
  // A session that a failed start left open (its source refused to close)
  // is closed first, as for New Scan; while it still refuses, the user is
  // told why no list shows.
  if (!CloseSessionLeftOpen()) {
    ShowMessageBox(IDP_SCANNER_NOT_CLOSED_FOR_SOURCE, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int result = OpenTwainSession(mainWindow(), kTwainSelectSource);
  if (result != kTwainReady && result != 0) ShowMessageBox(IDP_SELECT_SOURCE_FAILED, MB_OK | MB_ICONEXCLAMATION);
  CarryOutWaitingClose();
}

void CKivDoc::AddScannedImage(const char* file, int firstImageDone) {
  int reduced = 0;
  const int handle = LoadImageFile(file, &reduced, 0, FALSE);
  if (handle < 0) {
    // A finished scan that cannot be loaded (damaged, too large for
    // memory) is not thrown away: its file stays, named to the user. One
    // whose file is gone, or cannot be opened, is told as such.
    const DWORD openError = handle == -2 ? ::GetLastError() : NO_ERROR;
    CString text;
    if (handle != -2 || openError == NO_ERROR) {
      AfxFormatString1(text, IDP_SCAN_NOT_LOADED, CKivApp::LongPathOf(file));
    } else if (openError == ERROR_FILE_NOT_FOUND || openError == ERROR_PATH_NOT_FOUND) {
      AfxFormatString1(text, IDP_SCAN_FILE_MISSING, CKivApp::LongPathOf(file));
    } else {
      text = fileFailureMessage(IDP_SCAN_FILE_NOT_OPENED, CKivApp::LongPathOf(file), openError);
    }
    ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (const UINT refusal = loadedImageRefusal(handle, 0)) {
    // A scan the desktop cannot take as a page is still the user's: its
    // file stays, named to the user.
    IMG_delete_image(handle);
    CString text;
    AfxFormatString1(text, refusal == IDP_IMAGE_TOO_SMALL ? IDP_SCAN_TOO_SMALL_KEPT : IDP_SCAN_TOO_MANY_KEPT,
                     CKivApp::LongPathOf(file));
    ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CString title, path = file;
  int linked = 0, readOnly = 0, large = 0;
  bool normal = true;
  if (!reduced) {
    // The page's file goes to the disk before an archive names it. A flush
    // refused (another program holds the file without sharing its writes)
    // leaves a whole file that the system writes out in its own time: the
    // page stays. A large scan's file, saved or reduced, is flushed where
    // it is put in place.
    CFile::FlushToDisk(file);
  } else {
    CScanLargeImageDlg dialog;
    dialog.choice = 0;
    // A reduced copy that cannot be saved brings the choices back.
    for (bool decided = false; !decided;) {
      if (dialog.DoModal() != IDOK) {
        IMG_delete_image(handle);
        ::DeleteFileA(file);
        return;
      }
      decided = true;
      if (dialog.choice == 0) {
        CString chosen;
        // A file that cannot be written (held by another program, read-only,
        // a full disk) is named with the reason, and the user chooses again:
        // the scan goes only when the user cancels.
        for (DWORD error = NO_ERROR;
             !(chosen = askLargeScanPath()).IsEmpty() && (error = putLargeScan(file, chosen)) != NO_ERROR;)
          ShowMessageBoxText(fileFailureMessage(IDP_SAVE_SCAN_FAILED, chosen, error), MB_OK | MB_ICONEXCLAMATION);
        if (chosen.IsEmpty()) {
          IMG_delete_image(handle);
          ::DeleteFileA(file);
          return;
        }
        path = chosen;
        title = chosen.Mid(chosen.ReverseFind('\\') + 1);
        linked = readOnly = large = 1;
        normal = false;
      } else {
        // The reduced copy takes a page name of its own: another program may
        // hold the scan file, but none holds a file not yet made. The scan
        // goes only once its copy is saved.
        char reducedPath[MAX_PATH] = "";
        int saved = 0;
        DWORD error = NO_ERROR;
        {
          CWaitCursor wait;
          saved = saveNewPageFile(handle, file, reducedPath, &error);
        }
        if (saved < 0) {
          const char* where = reducedPath[0] ? reducedPath : static_cast<const char*>(KivApp()->desktopFolder);
          ShowMessageBoxText(fileFailureMessage(IDP_REDUCED_SCAN_NOT_SAVED, CKivApp::LongPathOf(where), error, saved),
                             MB_OK | MB_ICONEXCLAMATION);
          decided = false;
          continue;
        }
        ::DeleteFileA(file);
        path = reducedPath;
      }
    }
  }
  if (normal) {
    CString number;
    number.Format("%d", ++untitledCounter);
    AfxFormatString1(title, IDS_UNTITLED, number);
  }
  auto* page = new CImage(title, path, linked, readOnly, large, handle);
  TwainSession& session = TheTwainSession();
  auto* stack = static_cast<CImageGroup*>(session.scanStack);
  if (firstImageDone && onDesktop(desktop, stack)) {
    // Later pages of one scan join the stack its first page made.
    stack->AddPage(page);
    ClearRedrawFlags();
    stack->redrawFlags = 0xFFFF;
    UpdateAllViews(nullptr, kHintRepaintChanged);
    return;
  }
  stack = new CImageGroup(title, page, std::max(0, CurrentFolderId()));
  session.scanStack = stack;
  AddStack(stack);
}
