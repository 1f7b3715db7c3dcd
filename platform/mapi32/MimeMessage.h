// A message as a standard MIME file (RFC 5322 headers, a multipart/mixed
// body: the note as text/plain, each attachment in base64), the way a mail
// client picks it up from an outbox and sends it.
#pragma once
#include <windows.h>

#include <string>

#include "OutgoingMessage.h"

namespace mapi {

struct Envelope {
  std::string from;
  std::string messageId;  // without the angle brackets
  SYSTEMTIME utc;         // the Date header
  std::string boundary;
};

// The whole file into eml; MAPI error code when an attachment cannot be read.
ULONG composeMime(const OutgoingMessage& message, const Envelope& envelope, std::string& eml);

// Header text that cannot break the header: controls become blanks, and
// text beyond ASCII becomes an encoded word in code page 1252.
std::string headerText(const std::string& text);

// An address list with any non-ASCII display name encoded.
std::string addressListText(const std::string& list);

std::string quotedPrintable(const std::string& bytes);

}  // namespace mapi
