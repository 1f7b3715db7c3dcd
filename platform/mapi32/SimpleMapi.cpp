// The three Simple MAPI calls. Every call is logged and can be made to
// fail through the test settings (MAPI32_LOG, MAPI32_FAIL); no exception
// leaves them.
#include <windows.h>

#include <mapi.h>

#include <set>

#include "CallLog.h"
#include "ComposeWindow.h"
#include "MailSettings.h"
#include "MimeMessage.h"
#include "Outbox.h"
#include "OutgoingMessage.h"

using standin::CallArgs;

namespace {

// The log is made on the first call and then shared by all later ones. A true result tells the
// caller to fail now, before doing its work.
bool recordCall(const char* name, const CallArgs& args) {
  static standin::CallLog log("MAPI32");
  return log.record(name, args);
}

// Sessions given out and not yet logged off; each program thread of ours
// calls one at a time, like its caller.
class Sessions {
 public:
  LHANDLE open() {
    // Counts up before use, so the first handle is 0x4D01 and the next 0x4D02; closing one does
    // not bring its number back, and 0 can mean no session.
    const LHANDLE session = ++last_;
    open_.insert(session);
    return session;
  }
  // erase returns the number removed, so a second close of the same handle gives false.
  bool close(LHANDLE session) { return open_.erase(session) > 0; }
  bool isOpen(LHANDLE session) const { return open_.count(session) > 0; }

 private:
  LHANDLE last_ = 0x4D00;
  std::set<LHANDLE> open_;
};

Sessions& sessions() {
  static Sessions all;
  return all;
}

std::string domainOf(const std::string& address) {
  const size_t at = address.rfind('@');
  if (at == std::string::npos) return "localhost";
  std::string domain;
  for (char c : address.substr(at + 1)) {
    if (c == '>' || c == ' ') break;
    domain += c;
  }
  return domain.empty() ? "localhost" : domain;
}

// Converts, asks or checks, composes and only then delivers, so a message that fails before the
// last step does not reach the outbox.
ULONG sendMail(HWND owner, const MapiMessage& mapiMessage, FLAGS flags) {
  mapi::OutgoingMessage message;
  const ULONG status = messageFromMapi(mapiMessage, message);
  if (status != SUCCESS_SUCCESS) return status;
  // With the window an empty recipient list is no error here, since the user can still fill it in.
  if (flags & MAPI_DIALOG) {
    if (!mapi::runComposeWindow(owner, message)) return MAPI_USER_ABORT;
  } else if (message.to.empty() && message.cc.empty() && message.bcc.empty()) {
    return MAPI_E_UNKNOWN_RECIPIENT;
  }

  const mapi::MailSettings settings = mapi::readMailSettings();
  // One name serves the file, the message ID and the MIME boundary, so it is taken once.
  const std::string name = mapi::newMessageName();
  mapi::Envelope envelope;
  envelope.from = settings.from;
  envelope.messageId = name + "@" + domainOf(settings.from);
  GetSystemTime(&envelope.utc);
  envelope.boundary = "=_kest_" + name;
  std::string eml;
  const ULONG composed = mapi::composeMime(message, envelope, eml);
  if (composed != SUCCESS_SUCCESS) return composed;
  return mapi::deliverToOutbox(settings.outbox, name, eml) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

}  // namespace

extern "C" {

ULONG WINAPI MAPILogon(ULONG_PTR uiParam, LPSTR profileName, LPSTR password, FLAGS flags,
                       ULONG reserved, LPLHANDLE session) {
  try {
    // The password is logged as a pointer with a label, like the session, so the log shows the
    // label and not the text.
    const CallArgs args = CallArgs()
                              .ptr(reinterpret_cast<const void*>(uiParam), "window")
                              .str(profileName)
                              .ptr(password, "password")
                              .num(static_cast<intptr_t>(flags))
                              .num(reserved)
                              .ptr(session, "session");
    // Cleared before the log can refuse the call, so a failed logon does not leave an old value
    // that looks like a session.
    if (session) *session = 0;
    if (recordCall("MAPILogon", args)) return MAPI_E_LOGIN_FAILURE;
    if (!session) return MAPI_E_FAILURE;
    *session = sessions().open();
    return SUCCESS_SUCCESS;
  } catch (...) {
    return MAPI_E_FAILURE;
  }
}

ULONG WINAPI MAPILogoff(LHANDLE session, ULONG_PTR uiParam, FLAGS flags, ULONG reserved) {
  try {
    const CallArgs args = CallArgs()
                              .num(static_cast<intptr_t>(session))
                              .ptr(reinterpret_cast<const void*>(uiParam), "window")
                              .num(static_cast<intptr_t>(flags))
                              .num(reserved);
    if (recordCall("MAPILogoff", args)) return MAPI_E_FAILURE;
    // A handle already closed or never opened gives MAPI_E_INVALID_SESSION, session 0 included.
    return sessions().close(session) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
  } catch (...) {
    return MAPI_E_FAILURE;
  }
}

ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags,
                          ULONG reserved) {
  try {
    const CallArgs args = CallArgs()
                              .num(static_cast<intptr_t>(session))
                              .ptr(reinterpret_cast<const void*>(uiParam), "window")
                              .ptr(message, "message")
                              .num(static_cast<intptr_t>(flags))
                              .num(reserved);
    if (recordCall("MAPISendMail", args)) return MAPI_E_FAILURE;
    // Without a session the call logs on for itself.
    if (session != 0 && !sessions().isOpen(session)) return MAPI_E_INVALID_SESSION;
    // The session is checked before the message, so a stale session is reported even when the
    // message is missing too.
    if (!message) return MAPI_E_INVALID_MESSAGE;
    return sendMail(reinterpret_cast<HWND>(uiParam), *message, flags);
  } catch (...) {
    return MAPI_E_FAILURE;
  }
}

}  // extern "C"
