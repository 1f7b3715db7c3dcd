// A message on its way to the outbox, taken from the caller's MapiMessage
// (and perhaps edited in the compose window).
#pragma once
#include <windows.h>

#include <mapi.h>

#include <string>
#include <vector>

namespace mapi {

struct Attachment {
  std::string path;
  std::string name;  // as the recipient sees it
};

struct OutgoingMessage {
  std::string to;  // addresses separated by commas, as header text
  std::string cc;
  std::string bcc;
  std::string subject;
  std::string note;  // CRLF line ends, the attachments' places taken out
  std::vector<Attachment> attachments;
};

// The caller's message as header text and note; MAPI error code on failure.
ULONG messageFromMapi(const MapiMessage& message, OutgoingMessage& out);

// The note without the characters that mark where attachments go.
std::string noteWithoutPlaces(const char* note, const MapiMessage& message);

// One address list entry as header text: "Name" <address>, or the address.
std::string recipientText(const char* name, const char* address);

}  // namespace mapi
