/*
 * Turns the caller's MapiMessage into an OutgoingMessage that owns copies of its text.
 * messageFromMapi walks the recipients first, then subject and note, then the files, and stops at
 * the first error with the result partly filled, so the result counts only after SUCCESS_SUCCESS.
 * Recipients go through recipientText and appendRecipient, the note through noteWithoutPlaces.
 * Attachments are checked but not read; only the path and the shown name are kept.
 */
#include "OutgoingMessage.h"

#include <set>

namespace mapi {
namespace {

// Drops each CR and writes CRLF for each LF, so "a\nb" and "a\r\nb" both give "a\r\nb".
std::string withCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += "\r\n";
    else out += text[i];
  }
  return out;
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void appendRecipient(std::string& list, const std::string& entry) {
  // An empty entry adds no comma, so a list with no usable entry stays empty and sendMail can test
  // for that.
  if (entry.empty()) return;
  if (!list.empty()) list += ", ";
  list += entry;
}

}  // namespace

std::string recipientText(const char* name, const char* address) {
  std::string addr = address ? address : "";
  if (addr.size() > 5 && _strnicmp(addr.c_str(), "SMTP:", 5) == 0) addr = addr.substr(5);
  std::string display = name ? name : "";
  if (addr.empty()) return display;  // perhaps typed as an address
  if (display.empty() || display == addr) return addr;
  std::string quoted = "\"";
  // A quote or backslash in the name would end or alter the quoted string, so each gets a
  // backslash before it.
  for (char c : display) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + addr + ">";
}

std::string noteWithoutPlaces(const char* note, const MapiMessage& message) {
  if (!note) return std::string();
  const std::string text = note;
  // Positions count in the caller's text, so the places go before the line ends grow: "abc\n\n  "
  // with 5 and 6 gives "abc\n\n", then "abc\r\n\r\n".
  std::set<ULONG> places;
  for (ULONG i = 0; i < message.nFileCount && message.lpFiles; ++i)
    if (message.lpFiles[i].nPosition < text.size()) places.insert(message.lpFiles[i].nPosition);
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i)
    if (!places.count(static_cast<ULONG>(i))) kept += text[i];
  return withCrLf(kept);
}

ULONG messageFromMapi(const MapiMessage& message, OutgoingMessage& out) {
  out = OutgoingMessage();
  for (ULONG i = 0; i < message.nRecipCount; ++i) {
    // Checked inside the loop, so a null array is accepted when the count is zero.
    if (!message.lpRecips) return MAPI_E_INVALID_RECIPS;
    const MapiRecipDesc& recipient = message.lpRecips[i];
    const std::string entry = recipientText(recipient.lpszName, recipient.lpszAddress);
    switch (recipient.ulRecipClass) {
      case MAPI_ORIG:
        break;  // the sender comes from the settings
      case MAPI_TO:
        appendRecipient(out.to, entry);
        break;
      case MAPI_CC:
        appendRecipient(out.cc, entry);
        break;
      case MAPI_BCC:
        appendRecipient(out.bcc, entry);
        break;
      default:
        return MAPI_E_BAD_RECIPTYPE;
    }
  }
  out.subject = message.lpszSubject ? message.lpszSubject : "";
  out.note = noteWithoutPlaces(message.lpszNoteText, message);
  for (ULONG i = 0; i < message.nFileCount; ++i) {
    if (!message.lpFiles || !message.lpFiles[i].lpszPathName) return MAPI_E_ATTACHMENT_NOT_FOUND;
    const MapiFileDesc& file = message.lpFiles[i];
    Attachment attachment;
    attachment.path = file.lpszPathName;
    // An empty file name counts as none; the name then comes from the path, so C:\tmp\a.tif shows
    // as a.tif.
    attachment.name = file.lpszFileName && file.lpszFileName[0] ? fileNameOf(file.lpszFileName)
                                                                : fileNameOf(attachment.path);
    const DWORD attributes = GetFileAttributesA(attachment.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return MAPI_E_ATTACHMENT_NOT_FOUND;
    out.attachments.push_back(attachment);
  }
  return SUCCESS_SUCCESS;
}

}  // namespace mapi
