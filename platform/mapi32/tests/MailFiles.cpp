/*
 * Takes .eml files apart for the tests. readMailFile cuts the text at the first blank line, finds
 * the boundary in Content-Type and goes from one boundary line to the next, decoding each body by
 * its own transfer encoding. headerValue serves the file's headers and those of the parts, so both
 * blocks keep the CRLF of their last line. Text without a blank line or a quoted boundary gives no
 * parts, and no error.
 */
#include "MailFiles.h"

#include <windows.h>

#include <wincrypt.h>

#include "TempFolder.h"

std::vector<std::string> filesIn(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  // No match and a missing folder both give an empty list.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string headerValue(const std::string& headers, const std::string& name) {
  const std::string key = name + ": ";
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find("\r\n", start);
    if (end == std::string::npos) end = headers.size();
    // Compares only at the start of a line and with case, so "Cc" does not find "Bcc: "; the first
    // match wins.
    if (headers.compare(start, key.size(), key) == 0)
      return headers.substr(start + key.size(), end - start - key.size());
    start = end + 2;
  }
  return "(none)";
}

namespace {

std::string base64Decoded(const std::string& text) {
  // The first call only asks for the size, the second fills the buffer.
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            nullptr, &size, nullptr, nullptr))
    return "(bad base64)";
  std::string bytes(size, '\0');
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(&bytes[0]), &size, nullptr, nullptr);
  bytes.resize(size);
  return bytes;
}

std::string quotedPrintableDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
    } else if (text.compare(i, 3, "=\r\n") == 0) {
      // "=\r\n" is a soft line break and leaves nothing; with the loop's own step all three
      // characters are passed.
      i += 2;
    } else if (i + 2 < text.size()) {
      // "=3D" gives "=", and "=FC" the byte 0xFC.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

}  // namespace

MailFile readMailFile(const std::string& path) {
  const std::vector<unsigned char> bytes = TempFolder::readFile(path);
  const std::string text(bytes.begin(), bytes.end());
  MailFile mail;
  const size_t split = text.find("\r\n\r\n");
  if (split == std::string::npos) return mail;
  mail.headers = text.substr(0, split + 2);
  const std::string type = headerValue(mail.headers, "Content-Type");
  const size_t b = type.find("boundary=\"");
  if (b == std::string::npos) return mail;
  // 10 is the length of boundary=" and the boundary lines in the body carry two more hyphens in
  // front.
  const std::string boundary = "--" + type.substr(b + 10, type.find('"', b + 10) - b - 10);
  size_t at = text.find(boundary + "\r\n", split);
  while (at != std::string::npos) {
    const size_t partStart = at + boundary.size() + 2;
    // The CRLF before a boundary belongs to the boundary, so a body of "abc\r\n\r\n" comes back
    // with just those two line ends.
    size_t next = text.find("\r\n" + boundary, partStart);
    if (next == std::string::npos) break;
    const std::string part = text.substr(partStart, next - partStart);
    const size_t partSplit = part.find("\r\n\r\n");
    MimePart mime;
    mime.headers = part.substr(0, partSplit + 2);
    const std::string encoded = part.substr(partSplit + 4);
    const std::string encoding = headerValue(mime.headers, "Content-Transfer-Encoding");
    mime.body = encoding == "base64"             ? base64Decoded(encoded)
                : encoding == "quoted-printable" ? quotedPrintableDecoded(encoded)
                                                 : encoded;
    mail.parts.push_back(mime);
    // Two hyphens after the boundary mark the end of the last part; otherwise next + 2 is where
    // the following boundary line starts.
    at = text.compare(next + 2, boundary.size() + 2, boundary + "--") == 0
             ? std::string::npos
             : next + 2;
  }
  return mail;
}
