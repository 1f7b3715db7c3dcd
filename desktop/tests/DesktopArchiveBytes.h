// Desktop archives written byte by byte, as the program reads them: the
// pieces of the class library's format and records of stacks and pages.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace desktop_archive {

using Bytes = std::vector<unsigned char>;

inline void append(Bytes& bytes, std::initializer_list<unsigned> values) {
  for (unsigned v : values) bytes.push_back(static_cast<unsigned char>(v));
}

inline void appendString(Bytes& bytes, const std::string& text) {
  // Below 255 characters one length byte; up to 0xFFFD, 0xFF and a WORD.
  if (text.size() < 255) {
    bytes.push_back(static_cast<unsigned char>(text.size()));
  } else {
    bytes.push_back(0xFF);
    bytes.push_back(static_cast<unsigned char>(text.size()));
    bytes.push_back(static_cast<unsigned char>(text.size() >> 8));
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
}

inline void appendDword(Bytes& bytes, unsigned value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void appendClassTag(Bytes& bytes, const std::string& name, unsigned schema) {
  append(bytes, {0xFF, 0xFF, schema & 0xFF, schema >> 8, static_cast<unsigned>(name.size()), 0});
  bytes.insert(bytes.end(), name.begin(), name.end());
}

// The folder tree of a fresh desktop.
inline Bytes defaultFolderRecord() {
  Bytes bytes;
  appendDword(bytes, 9);
  const char* names[] = {"Bank", "Clippings", "Contacts", "Home", "Investments", "Medical", "Receipts", "Taxes", "Travel"};
  for (unsigned i = 0; i < 9; ++i) {
    appendString(bytes, names[i]);
    appendDword(bytes, (i + 1) | (i == 8 ? 0x40000000u : 0));
  }
  return bytes;
}

// A stack record of schema 8 with one page at pagePath and the text path.
inline Bytes stackWith(const std::string& pagePath, unsigned linked, const std::string& textPath = "") {
  Bytes bytes;
  appendClassTag(bytes, "CImageGroup", 8);
  appendString(bytes, "S");
  appendDword(bytes, 0);
  appendDword(bytes, 1);
  appendDword(bytes, 0);
  appendString(bytes, textPath);
  append(bytes, {1, 0});
  appendClassTag(bytes, "CImage", 8);
  appendString(bytes, "P");
  appendString(bytes, pagePath);
  appendDword(bytes, linked);
  for (int i = 0; i < 5; ++i) appendDword(bytes, 0);
  return bytes;
}

inline Bytes archiveWith(const std::vector<Bytes>& desktop, const std::vector<Bytes>& bin) {
  Bytes bytes;
  append(bytes, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned>(desktop.size()), 0});
  for (const Bytes& s : desktop) bytes.insert(bytes.end(), s.begin(), s.end());
  append(bytes, {static_cast<unsigned>(bin.size()), 0});
  for (const Bytes& s : bin) bytes.insert(bytes.end(), s.begin(), s.end());
  const Bytes record = defaultFolderRecord();
  bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

}  // namespace desktop_archive
