// Reading back what the outbox got: the .eml files, their headers and their
// MIME parts with the transfer encodings undone.
#pragma once
#include <string>
#include <vector>

struct MimePart {
  std::string headers;  // CRLF-separated lines
  std::string body;     // decoded
};

struct MailFile {
  std::string headers;
  std::vector<MimePart> parts;
};

// Names of the files in folder matching pattern ("*.eml").
std::vector<std::string> filesIn(const std::string& folder, const char* pattern);

// The value of a header line ("Subject"), or "(none)".
std::string headerValue(const std::string& headers, const std::string& name);

MailFile readMailFile(const std::string& path);
