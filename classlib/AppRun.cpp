// The program side of the application object: message loop, resources,
// dialog colour and profile.
#include "DocView.h"
#include "Exceptions.h"
#include "WinApp.h"
#include "Wnd.h"

namespace {

// The system's caret-blink timer: no reason for idle work.
constexpr UINT kCaretBlinkTimer = 0x0118;

}  // namespace

// Alternates between idle work and messages. While the queue is empty, OnIdle is called with a
// rising count until it reports nothing more to do; then GetMessage blocks until something
// arrives.
int CWinApp::Run() {
  LONG idleCount = 0;
  bool idle = true;
  for (;;) {
    // PM_NOREMOVE leaves the message in the queue for GetMessage below to fetch.
    while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      BOOL more = FALSE;
      try {
        more = OnIdle(idleCount++);
      } catch (CException* e) {
        e->Delete();
      } catch (...) {
      }
      // An exception leaves more at FALSE, so failing idle work is not retried until a message
      // starts a new round.
      if (!more) idle = false;
    }
    BOOL got = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    // 0 means WM_QUIT and -1 a failed call; both end the loop.
    if (got == 0 || got == -1) break;
    if (!PreTranslateMessage(&m_msgCur)) {
      ::TranslateMessage(&m_msgCur);
      ::DispatchMessageA(&m_msgCur);
    }
    // Work that a message may have made: only after input and paints.
    if (m_msgCur.message != WM_PAINT && m_msgCur.message != WM_TIMER && m_msgCur.message != kCaretBlinkTimer) {
      idle = true;
      idleCount = 0;
    }
  }
  try {
    return ExitInstance();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return -1;
}

BOOL CWinApp::OnIdle(LONG count) {
  // The main frame's bars follow their commands' state.
  if (count == 0 && m_pMainWnd && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    static_cast<CFrameWnd*>(m_pMainWnd)->OnIdleUpdateCmdUI();
  return FALSE;
}

// Offers the message to its target window, then to each parent up to and including the main
// window, until one takes it. Handles without a permanent CWnd are passed over.
BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    try {
      if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
    } catch (CException* e) {
      e->Delete();
      // A message whose handler threw counts as taken, so Run does not dispatch it as well.
      return TRUE;
    } catch (...) {
      return TRUE;
    }
    if (m_pMainWnd && hWnd == m_pMainWnd->m_hWnd) break;
  }
  return FALSE;
}

HICON CWinApp::LoadIcon(UINT id) const { return LoadIcon(MAKEINTRESOURCEA(id)); }

HICON CWinApp::LoadIcon(const char* name) const {
  return ::LoadIconA(AfxGetResourceHandle(), name);
}

HCURSOR CWinApp::LoadCursor(UINT id) const {
  return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}

HCURSOR CWinApp::LoadStandardCursor(const char* id) const { return ::LoadCursorA(nullptr, id); }
HICON CWinApp::LoadStandardIcon(const char* id) const { return ::LoadIconA(nullptr, id); }

void CWinApp::SetDialogBkColor(COLORREF bk, COLORREF text) {
  // The brush belongs to this object, so the previous one is released before its handle is
  // overwritten.
  if (m_hDialogBrush) ::DeleteObject(m_hDialogBrush);
  m_hDialogBrush = ::CreateSolidBrush(bk);
  m_crDialogBk = bk;
  m_crDialogText = text;
}

namespace {

const char* profileFile(const char* name) { return name && *name ? name : "WIN.INI"; }

}  // namespace

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  return ::GetPrivateProfileIntA(section, entry, defaultValue, profileFile(m_pszProfileName));
}

CString CWinApp::GetProfileString(const char* section, const char* entry,
                                  const char* defaultValue) {
  // Grow until the value fits: GetPrivateProfileString cuts silently.
  for (DWORD size = 256;; size *= 2) {
    CString value;
    DWORD length = ::GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "",
                                              value.GetBuffer(static_cast<int>(size)), size,
                                              profileFile(m_pszProfileName));
    value.ReleaseBuffer(static_cast<int>(length));
    // A cut value comes back as size - 1 characters, or size - 2 when a list of names was asked
    // for. With 256, a length of 254 or 255 therefore retries with 512. At 1 MiB the value is
    // returned even if cut.
    if (length < size - 2 || size >= (1u << 20)) return value;
  }
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  // The longest value, -2147483648, takes 11 characters and the terminator.
  char text[16];
  wsprintfA(text, "%d", value);
  return WriteProfileString(section, entry, text);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  // A null value removes the entry, and a null entry removes the whole section.
  return ::WritePrivateProfileStringA(section, entry, value, profileFile(m_pszProfileName));
}
