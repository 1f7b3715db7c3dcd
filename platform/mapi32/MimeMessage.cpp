#include "MimeMessage.h"

#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace mapi {
namespace {

bool isPlainAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c > 126) return false;
  return true;
}

std::string withoutControls(const std::string& text) {
  std::string out;
  for (char c : text) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? ' ' : c;
  return out;
}

std::string base64(const std::string& bytes, bool lines) {
  if (bytes.empty()) return std::string();
  const DWORD flags = CRYPT_STRING_BASE64 | (lines ? 0 : CRYPT_STRING_NOCRLF);
  DWORD length = 0;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &length))
    return std::string();
  std::string text(length, '\0');
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, &text[0], &length))
    return std::string();
  text.resize(length);
  return text;
}

std::string encodedWord(const std::string& text) {
  return "=?windows-1252?B?" + base64(text, false) + "?=";
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Entries split at commas and semicolons outside quotes.
std::vector<std::string> addressEntries(const std::string& list) {
  std::vector<std::string> entries;
  std::string current;
  bool quoted = false;
  for (char c : list) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';')) {
      entries.push_back(trimmed(current));
      current.clear();
    } else {
      current += c;
    }
  }
  entries.push_back(trimmed(current));
  return entries;
}

std::string asciiOnly(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += c > 126 ? '_' : static_cast<char>(c);
  return out;
}

// A file name for the Content-Type and Content-Disposition parameters.
std::string parameterName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) out += (c < 32 || c > 126 || c == '"' || c == '\\') ? '_' : c;
  return out;
}

std::string contentTypeFor(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (_stricmp(extension.c_str(), "tif") == 0 || _stricmp(extension.c_str(), "tiff") == 0)
    return "image/tiff";
  if (_stricmp(extension.c_str(), "rtf") == 0) return "application/rtf";
  return "application/octet-stream";
}

ULONG readAttachment(const std::string& path, std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) {
    CloseHandle(file);
    return MAPI_E_ATTACHMENT_OPEN_FAILURE;
  }
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  const bool ok = bytes.empty() ||
                  (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                   read == bytes.size());
  CloseHandle(file);
  return ok ? SUCCESS_SUCCESS : MAPI_E_ATTACHMENT_OPEN_FAILURE;
}

std::string dateText(const SYSTEMTIME& utc) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d +0000", days[utc.wDayOfWeek % 7],
                utc.wDay, months[(utc.wMonth + 11) % 12], utc.wYear, utc.wHour, utc.wMinute,
                utc.wSecond);
  return text;
}

}  // namespace

std::string headerText(const std::string& text) {
  const std::string clean = withoutControls(text);
  return isPlainAscii(clean) ? clean : encodedWord(clean);
}

std::string addressListText(const std::string& list) {
  std::string out;
  for (const std::string& raw : addressEntries(withoutControls(list))) {
    if (raw.empty()) continue;
    std::string entry = raw;
    const size_t angle = entry.find('<');
    if (!isPlainAscii(entry) && angle != std::string::npos) {
      std::string display = trimmed(entry.substr(0, angle));
      if (display.size() >= 2 && display.front() == '"' && display.back() == '"')
        display = display.substr(1, display.size() - 2);
      entry = encodedWord(display) + " " + asciiOnly(entry.substr(angle));
    }
    if (!out.empty()) out += ", ";
    out += asciiOnly(entry);
  }
  return out;
}

std::string quotedPrintable(const std::string& bytes) {
  std::string out;
  size_t lineLength = 0;
  auto put = [&](const std::string& piece) {
    // Soft line breaks keep every line within 76 characters.
    if (lineLength + piece.size() > 75) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "\r\n";
      lineLength = 0;
      ++i;
      continue;
    }
    const bool lineEnd = i + 1 == bytes.size() || bytes[i + 1] == '\r';
    const bool blankAtEnd = (c == ' ' || c == '\t') && lineEnd;
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !blankAtEnd)) {
      put(std::string(1, static_cast<char>(c)));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", c);
      put(hex);
    }
  }
  return out;
}

ULONG composeMime(const OutgoingMessage& message, const Envelope& envelope, std::string& eml) {
  std::string out;
  out += "From: " + addressListText(envelope.from) + "\r\n";
  if (!message.to.empty()) out += "To: " + addressListText(message.to) + "\r\n";
  if (!message.cc.empty()) out += "Cc: " + addressListText(message.cc) + "\r\n";
  if (!message.bcc.empty()) out += "Bcc: " + addressListText(message.bcc) + "\r\n";
  out += "Subject: " + headerText(message.subject) + "\r\n";
  out += "Date: " + dateText(envelope.utc) + "\r\n";
  out += "Message-ID: <" + envelope.messageId + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + envelope.boundary + "\"\r\n";
  out += "\r\n";
  out += "This is a multi-part message in MIME format.\r\n";

  out += "--" + envelope.boundary + "\r\n";
  out += "Content-Type: text/plain; charset=windows-1252\r\n";
  out += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  out += quotedPrintable(message.note) + "\r\n";

  for (const Attachment& attachment : message.attachments) {
    std::string bytes;
    const ULONG status = readAttachment(attachment.path, bytes);
    if (status != SUCCESS_SUCCESS) return status;
    const std::string name = parameterName(attachment.name);
    out += "--" + envelope.boundary + "\r\n";
    out += "Content-Type: " + contentTypeFor(attachment.name) + "; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += base64(bytes, true);
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  }
  out += "--" + envelope.boundary + "--\r\n";
  eml = out;
  return SUCCESS_SUCCESS;
}

}  // namespace mapi
