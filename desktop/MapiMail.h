// Mail through Simple MAPI: the library bound at run time when WIN.INI
// [Mail] MAPI says it is there, one logon session for the document's life,
// and one message at a time sent through the mail client's own dialog.
#pragma once
#include <windows.h>

#include <mapi.h>

#include <string>
#include <vector>

class CMapiMail {
 public:
  CMapiMail();
  ~CMapiMail();
  CMapiMail(const CMapiMail&) = delete;
  CMapiMail& operator=(const CMapiMail&) = delete;

  // 0 sent, 2 the user cancelled, 1 failure (also without MAPI).
  int Send(const char* subject, const char* text, const char* firstFile, const char* secondFile,
           const char* recipient);

  // Fields, in this order.
  int enabled;
  HMODULE library;
  LPMAPILOGON logon;
  LPMAPILOGOFF logoff;
  LPMAPISENDMAIL sendMail;
  LHANDLE session;
};

// The note text of a message: the text and a blank line when there is a
// text, then one blank per attachment; positions gets where each blank is.
std::string MailNoteText(const char* text, int attachments, std::vector<ULONG>& positions);
