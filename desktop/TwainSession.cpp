#include "TwainSession.h"

#include <cstdio>
#include <cstring>

#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"

namespace {

TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  TwainSession& s = TheTwainSession();
  // A session ended meanwhile (from a message the source dispatched) has
  // no source manager left to call.
  if (!s.entry) return TWRC_FAILURE;
  ++s.callsRunning;
  const TW_UINT16 rc = s.entry(&s.application, destination, group, dat, msg, data);
  --s.callsRunning;
  return rc;
}

TW_UINT16 managerCall(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return call(nullptr, group, dat, msg, data);
}

TW_UINT16 sourceCall(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return call(&TheTwainSession().source, group, dat, msg, data);
}

// A one-value container of 6 bytes, allocated and freed here.
TW_UINT16 setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
  TW_CAPABILITY capability{cap, TWON_ONEVALUE, ::GlobalAlloc(GHND, 6)};
  if (!capability.hContainer) return TWRC_FAILURE;
  auto* value = static_cast<TW_ONEVALUE*>(::GlobalLock(capability.hContainer));
  value->ItemType = type;
  value->Item = item;
  ::GlobalUnlock(capability.hContainer);
  const TW_UINT16 rc = sourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  ::GlobalFree(capability.hContainer);
  return rc;
}

// The transfer mechanism the source offers must include the session's: the
// third byte of its answer carries bit 0 for files, bit 1 for memory.
int checkTransferMechanism(int mode) {
  TW_CAPABILITY capability{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  if (sourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS) {
    if (capability.hContainer) ::GlobalFree(capability.hContainer);
    return 7;
  }
  int result = 6;
  if (capability.hContainer) {
    const auto* bytes = static_cast<const BYTE*>(::GlobalLock(capability.hContainer));
    const BYTE wanted = mode == kTwainFileTransfer ? 1 : 2;
    if (bytes && ::GlobalSize(capability.hContainer) > 2 && (bytes[2] & wanted)) result = 0;
    ::GlobalUnlock(capability.hContainer);
    ::GlobalFree(capability.hContainer);
  }
  return result;
}

// The next Desktop image file, created empty, named to the source.
bool prepareFile() {
  TwainSession& s = TheTwainSession();
  char path[MAX_PATH];
  if (!KivApp()->MakeImageFileName(path) || std::strlen(path) >= sizeof s.fileTransfer.FileName) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  std::fclose(file);
  std::strcpy(s.preparedFile, path);
  std::memset(&s.fileTransfer, 0, sizeof s.fileTransfer);
  std::strcpy(s.fileTransfer.FileName, path);
  s.fileTransfer.Format = TWFF_BMP;
  s.fileTransfer.VRefNum = -1;
  return true;
}

void dropPreparedFile() {
  TwainSession& s = TheTwainSession();
  if (s.preparedFile[0]) ::DeleteFileA(s.preparedFile);
  s.preparedFile[0] = '\0';
}

void fillApplicationIdentity() {
  TW_IDENTITY& a = TheTwainSession().application;
  std::memset(&a, 0, sizeof a);
  a.Id = 0;
  a.Version.MajorNum = 1;
  a.Version.MinorNum = 0;
  a.Version.Language = 13;
  a.Version.Country = 1;
  a.ProtocolMajor = 1;
  a.ProtocolMinor = 5;
  a.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(a.Manufacturer, "Drask Ltd.");
  CString title;
  title.LoadString(IDS_APP_TITLE_STRING);
  if (title.IsEmpty()) title = "Tessory";
  std::strncpy(a.ProductFamily, title, sizeof a.ProductFamily - 1);
  std::strncpy(a.ProductName, title, sizeof a.ProductName - 1);
}

// Closes what the failed step left open and passes its number on.
int failAt(int step) {
  CloseTwainSession();
  TheTwainSession().leftOpen = IsTwainSessionOpen() != FALSE;
  return step;
}

// A page the source finished becomes a page of the desktop, even when the
// session ends under the transfer; with no document to take it, its file
// stays and the user is told where.
void keepFinishedPage() {
  TwainSession& s = TheTwainSession();
  char file[MAX_PATH];
  std::strcpy(file, s.fileTransfer.FileName);
  s.preparedFile[0] = '\0';
  // The file was made empty for this transfer: still empty, it holds no
  // scan, and it goes.
  WIN32_FILE_ATTRIBUTE_DATA found;
  if (::GetFileAttributesExA(file, GetFileExInfoStandard, &found) && found.nFileSizeLow == 0 &&
      found.nFileSizeHigh == 0) {
    ::DeleteFileA(file);
    ShowMessageBox(IDP_SCAN_EMPTY, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (CKivDoc* doc = KivApp()->GetActiveDoc()) {
    doc->AddScannedImage(file, s.firstImageDone);
  } else {
    CString text;
    AfxFormatString1(text, IDP_SCAN_KEPT_IN_FILE, CKivApp::LongPathOf(file));
    ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
  }
  s.firstImageDone = 1;
}

}  // namespace

TwainSession& TheTwainSession() {
  static TwainSession session;
  return session;
}

BOOL IsTwainSessionOpen() { return TheTwainSession().state > 1; }

BOOL CloseSessionLeftOpen() {
  if (!IsTwainSessionOpen() || !TheTwainSession().leftOpen) return TRUE;
  CloseTwainSession();
  return !IsTwainSessionOpen();
}

int OpenTwainSession(HWND parent, int mode) {
  TwainSession& s = TheTwainSession();
  if (s.state > 1) return 0;
  s.closeWanted = false;
  s.sourceToldUser = false;
  s.parent = parent;
  s.mode = mode;
  s.library = ::LoadLibraryA("Twain_32.dll");
  if (!s.library) return 1;
  s.entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(::GetProcAddress(s.library, "DSM_Entry")));
  if (!s.entry) {
    // The library is loaded though the session never reached state 2.
    ::FreeLibrary(s.library);
    s.library = nullptr;
    return failAt(2);
  }
  fillApplicationIdentity();
  s.state = 2;
  if (managerCall(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &s.parent) != TWRC_SUCCESS) return failAt(3);
  s.state = 3;

  if (mode == kTwainSelectSource) {
    std::memset(&s.source, 0, sizeof s.source);
    if (managerCall(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &s.source) != TWRC_SUCCESS) return failAt(4);
    const TW_UINT16 rc = managerCall(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &s.source);
    CloseTwainSession();
    return rc == TWRC_SUCCESS || rc == TWRC_CANCEL ? kTwainReady : 4;
  }

  std::memset(&s.source, 0, sizeof s.source);
  if (managerCall(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s.source) != TWRC_SUCCESS) return failAt(4);
  s.state = 4;
  if (setOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(-1)) != TWRC_SUCCESS) return failAt(5);
  if (const int failed = checkTransferMechanism(mode)) return failAt(failed);
  if (setOneValue(ICAP_XFERMECH, TWTY_INT16, mode == kTwainFileTransfer ? TWSX_FILE : TWSX_MEMORY) != TWRC_SUCCESS)
    return failAt(8);
  if (mode == kTwainFileTransfer) {
    if (!prepareFile()) return failAt(9);
    if (sourceCall(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &s.fileTransfer) != TWRC_SUCCESS) return failAt(9);
  }
  s.userInterface = TW_USERINTERFACE{1, 1, parent};
  if (sourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &s.userInterface) != TWRC_SUCCESS) {
    TW_STATUS status{};
    s.sourceToldUser = sourceCall(DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS &&
                       status.ConditionCode == TWCC_OPERATIONERROR;
    return failAt(10);
  }
  s.state = 5;
  // Ended while the start ran: closed now that the source has returned.
  if (s.closeDeferred) return failAt(10);
  s.firstImageDone = 0;
  s.scanStack = nullptr;
  return kTwainReady;
}

void CloseTwainSession() {
  TwainSession& s = TheTwainSession();
  // The source manager and the source are not taken away under their own
  // call; the caller that made it closes the session once it returned.
  if (s.callsRunning > 0 && s.state > 1) {
    s.closeDeferred = true;
    return;
  }
  if (s.state > 5) {
    // Pages still pending would keep the source from closing.
    TW_PENDINGXFERS pending{0, 0};
    sourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    s.state = 5;
  }
  if (s.state > 4) {
    sourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &s.userInterface);
    s.state = 4;
  }
  if (s.state > 3) {
    // A source that refuses its close (it still waits on something of its
    // own) stays open with its manager, to be closed again later.
    if (managerCall(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s.source) != TWRC_SUCCESS) {
      s.closeDeferred = true;
      return;
    }
    s.state = 3;
  }
  if (s.state > 2) managerCall(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &s.parent);
  if (s.state > 1 && s.library) ::FreeLibrary(s.library);
  s.library = nullptr;
  s.entry = nullptr;
  s.state = 1;
  s.scanStack = nullptr;
  s.closeDeferred = false;
  s.leftOpen = false;
  // A file made for a transfer that never came is nobody's page.
  dropPreparedFile();
}

void CarryOutWaitingClose() {
  TwainSession& s = TheTwainSession();
  // A session that a refused close left open is closed again by the
  // window's close, which tells the user when it still cannot be.
  if (!s.closeWanted || (s.state > 1 && !s.leftOpen)) return;
  s.closeWanted = false;
  if (s.parent && ::IsWindow(s.parent)) ::PostMessageA(s.parent, WM_CLOSE, 0, 0);
}

int ProcessTwainEvent(MSG* message) {
  TwainSession& s = TheTwainSession();
  if (s.state < 5) return kTwainNotSourceEvent;
  TW_EVENT event{message, MSG_NULL};
  const TW_UINT16 rc = sourceCall(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
  if (s.closeDeferred) return kTwainEndedEarly;
  if (event.TWMessage == MSG_XFERREADY) {
    s.state = 6;
    for (;;) {
      const TW_UINT16 transfer = sourceCall(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
      if (s.state != 6 || s.closeDeferred) {
        // The session ends, but a page the source finished is the user's.
        if (transfer == TWRC_XFERDONE) keepFinishedPage();
        return kTwainEndedEarly;
      }
      TW_PENDINGXFERS pending{0, 0};
      sourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      if (transfer == TWRC_XFERDONE) {
        keepFinishedPage();
        // The page's questions may have let the session end meanwhile.
        if (s.state != 6) return kTwainEndedEarly;
        if (pending.Count != 0) {
          if (!prepareFile()) {
            // Without a new file the next page would overwrite this one.
            sourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
            s.state = 5;
            return kTwainEndedEarly;
          }
          sourceCall(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &s.fileTransfer);
        }
      } else {
        dropPreparedFile();
      }
      if (pending.Count == 0 || transfer != TWRC_XFERDONE) {
        s.state = 5;
        return transfer == TWRC_XFERDONE ? kTwainTransfersDone : kTwainEndedEarly;
      }
    }
  }
  if (event.TWMessage == MSG_CLOSEDSREQ) {
    CloseTwainSession();
    return kTwainCloseRequested;
  }
  return rc == TWRC_DSEVENT ? kTwainSourceEvent : kTwainNotSourceEvent;
}
