/*
 * Sends one message with up to two attached files through Simple MAPI. The constructor binds the
 * library and its three functions or clears enabled, which makes Send fail at once. The first
 * successful logon opens a session that later calls share, and the destructor closes it before
 * unloading the library. For each message Send builds the note with MailNoteText and holds the
 * main window under MainWindowGuard while the mail client's dialog is open.
 */
#include "MapiMail.h"

#include <cstring>

#include "KivApp.h"

namespace {

// The mail client's modal dialog must not let the desktop take the mouse or
// the keyboard meanwhile.
class MainWindowGuard {
 public:
  explicit MainWindowGuard(HWND window) : window_(window) {
    if (!window_) return;
    ::SetCapture(window_);
    ::SetFocus(nullptr);
    ::SetPropA(window_, "StayDisabled", reinterpret_cast<HANDLE>(1));
  }
  // Undoes the constructor's steps and gives the window the focus back. Clearing the focus first
  // makes the last call a real change, so the window is told of it even if it held the focus
  // already.
  ~MainWindowGuard() {
    if (!window_) return;
    ::ReleaseCapture();
    ::RemovePropA(window_, "StayDisabled");
    ::EnableWindow(window_, TRUE);
    ::SetFocus(nullptr);
    ::SetFocus(window_);
  }

 private:
  HWND window_;
};

int sendResult(ULONG status) { return status == SUCCESS_SUCCESS ? 0 : status == MAPI_USER_ABORT ? 2 : 1; }

}  // namespace

// MAPI puts an attachment in place of the character at its position, so each one gets a blank of
// its own. Example: "Hi" with two attachments gives positions 4 and 5, after the two letters and
// two line feeds; without a text they are 0 and 1.
std::string MailNoteText(const char* text, int attachments, std::vector<ULONG>& positions) {
  std::string note;
  if (text) note = std::string(text) + "\n\n";
  positions.clear();
  for (int i = 0; i < attachments; ++i) {
    positions.push_back(static_cast<ULONG>(note.size()));
    note += ' ';
  }
  return note;
}

CMapiMail::CMapiMail()
    : enabled(::GetProfileIntA("Mail", "MAPI", 0)),
      library(nullptr),
      logon(nullptr),
      logoff(nullptr),
      sendMail(nullptr),
      session(0) {
  if (!enabled) return;
  library = ::LoadLibraryA("MAPI32.DLL");
  if (library) {
    logon = reinterpret_cast<LPMAPILOGON>(reinterpret_cast<void*>(::GetProcAddress(library, "MAPILogon")));
    logoff = reinterpret_cast<LPMAPILOGOFF>(reinterpret_cast<void*>(::GetProcAddress(library, "MAPILogoff")));
    sendMail = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(::GetProcAddress(library, "MAPISendMail")));
  }
  // All or nothing: one absent function drops the library too, so a nonzero enabled means that all
  // three pointers can be called.
  if (!library || !logon || !logoff || !sendMail) {
    if (library) ::FreeLibrary(library);
    library = nullptr;
    logon = nullptr;
    logoff = nullptr;
    sendMail = nullptr;
    enabled = 0;
  }
}

CMapiMail::~CMapiMail() {
  // A session exists only after a logon through the bound library, so logoff is set here. It must
  // run before FreeLibrary, which unloads its code.
  if (session) logoff(session, 0, 0, 0);
  if (library) ::FreeLibrary(library);
}

int CMapiMail::Send(const char* subject, const char* text, const char* firstFile, const char* secondFile,
                    const char* recipient) {
  if (!enabled) return 1;
  CWnd* main = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
  HWND parent = main ? main->m_hWnd : nullptr;
  if (!session) {
    const ULONG status = logon(reinterpret_cast<ULONG_PTR>(parent), nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
    if (status != SUCCESS_SUCCESS) {
      // Back to zero so that the next Send tries the logon again and the destructor does not log
      // off.
      session = 0;
      return status == MAPI_USER_ABORT ? 2 : 1;
    }
  }

  const char* files[2] = {firstFile, secondFile};
  MapiFileDesc attachments[2] = {};
  int attachmentCount = 0;
  // Null names are skipped and the rest move up: with only a second file, it becomes attachment 0
  // and the count is 1.
  for (const char* file : files)
    if (file) attachments[attachmentCount++].lpszPathName = const_cast<char*>(file);
  std::vector<ULONG> positions;
  const std::string note = MailNoteText(text, attachmentCount, positions);
  for (int i = 0; i < attachmentCount; ++i) attachments[i].nPosition = positions[static_cast<size_t>(i)];
  // The note lives in a block of the text's length and five more bytes.
  const size_t blockSize = text ? std::strlen(text) + 5 : 3;
  // The five extra bytes are two line feeds, up to two attachment blanks and the closing zero: a
  // text of 10 characters gets 15 bytes for a note of at most 14. Without a text, 3 bytes hold two
  // blanks and the zero. The zero fill supplies the terminator, as the copy below never reaches
  // the last byte.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
  char* noteText = block ? static_cast<char*>(::GlobalLock(block)) : nullptr;
  if (!noteText) {
    if (block) ::GlobalFree(block);
    return 1;
  }
  std::memcpy(noteText, note.data(), note.size() < blockSize ? note.size() : blockSize - 1);

  MapiRecipDesc to = {};
  to.ulRecipClass = MAPI_TO;
  to.lpszName = const_cast<char*>(recipient);
  MapiMessage message = {};
  message.lpszSubject = const_cast<char*>(subject);
  message.lpszNoteText = noteText;
  message.nRecipCount = 1;
  message.lpRecips = &to;
  message.nFileCount = static_cast<ULONG>(attachmentCount);
  message.lpFiles = attachmentCount ? attachments : nullptr;
  ULONG status;
  {
    // The inner block ends the guard as soon as the call returns, so the main window is usable
    // again before the result is handed back.
    MainWindowGuard guard(parent);
    status = sendMail(session, reinterpret_cast<ULONG_PTR>(parent), &message, MAPI_DIALOG, 0);
  }
  ::GlobalUnlock(block);
  ::GlobalFree(block);
  return sendResult(status);
}
