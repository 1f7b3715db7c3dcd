/*
 * Turns recogniser output into page text and page files into a finished document. Tidying leaves
 * LF lines with empty ones only between text, and paragraphs relies on those to find its breaks.
 * On export the page files are read in number order, split into lines or paragraphs, converted one
 * by one to code page 1252 and joined with CRLF or RTF marks. The text stays UTF-8 until that
 * conversion.
 */
#include "PageText.h"

#include <windows.h>

#include <cstdio>
#include <sstream>

#include "FileBytes.h"

namespace caldev {
namespace {

constexpr UINT kDocumentCodePage = 1252;

// A line end at the very end of the text adds no empty line, so "a\n" gives one line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Runs of non-empty lines, each joined by single blanks.
std::vector<std::string> paragraphs(const std::string& page) {
  std::vector<std::string> result;
  std::string current;
  for (const std::string& line : splitLines(page)) {
    if (line.empty()) {
      if (!current.empty()) result.push_back(current);
      current.clear();
    } else {
      current += current.empty() ? line : " " + line;
    }
  }
  // The last paragraph has no empty line after it to close it.
  if (!current.empty()) result.push_back(current);
  return result;
}

// Each conversion runs twice, first to learn the length and then to fill the buffer. Empty text
// returns early because the Windows call treats a length of 0 as an error. A character that cannot
// be converted becomes "?".
std::string toCodePage(const std::string& utf8) {
  if (utf8.empty()) return std::string();
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                      wideLength);
  const int length = WideCharToMultiByte(kDocumentCodePage, 0, wide.data(), wideLength, nullptr, 0,
                                         "?", nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kDocumentCodePage, 0, wide.data(), wideLength, &bytes[0], length, "?",
                      nullptr);
  return bytes;
}

// Expects bytes already in code page 1252, since an RTF hex escape stands for one byte: é arrives
// as E9 and leaves as \'e9. The blank after \tab ends the control word and is not printed.
std::string rtfEscaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c > 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// By paragraph, "a\nb\n\nc\n" becomes "a b", an empty line and "c". Pages are parted by an empty
// line as well.
std::string plainDocument(const std::vector<std::string>& pages, bool byParagraph) {
  std::string out;
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) out += "\r\n";
    if (byParagraph) {
      const std::vector<std::string> blocks = paragraphs(pages[page]);
      for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += toCodePage(blocks[i]) + "\r\n";
      }
    } else {
      for (const std::string& line : splitLines(pages[page])) out += toCodePage(line) + "\r\n";
    }
  }
  return out;
}

std::string rtfDocument(const std::vector<std::string>& pages) {
  // The header declares code page 1252, which must match what toCodePage produces.
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\r\n"
      "\\f0\\fs24\r\n";
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) out += "\\page\r\n";
    for (const std::string& line : splitLines(pages[page]))
      out += rtfEscaped(toCodePage(line)) + "\\par\r\n";
  }
  out += "}\r\n";
  return out;
}

std::string pageFileName(const std::string& stem, int page) {
  char suffix[16];
  // Two digits are a minimum: page 7 gives "-07.pda", page 123 gives "-123.pda".
  std::snprintf(suffix, sizeof suffix, "-%02d.pda", page);
  return stem + suffix;
}

}  // namespace

// Carriage returns go before trailing blanks, or the blank in "word \r" would survive. Leading and
// trailing empty lines are dropped, those between text stay, and the result ends in one LF; text
// with nothing left becomes empty.
std::string tidyRecognizedText(const std::string& utf8) {
  std::string tidy;
  for (std::string line : splitLines(utf8)) {
    std::string kept;
    for (char c : line)
      if (c != '\r' && c != '\f') kept += c;
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.pop_back();
    tidy += kept + "\n";
  }
  while (!tidy.empty() && tidy.back() == '\n') tidy.pop_back();
  const size_t start = tidy.find_first_not_of('\n');
  return start == std::string::npos ? std::string() : tidy.substr(start) + "\n";
}

std::vector<std::string> readPageFiles(const std::string& stem, int first, int last) {
  std::vector<std::string> pages;
  if (first < 1) return pages;
  for (int page = first; last < 0 || page <= last; ++page) {
    std::string text;
    if (!readFileBytes(pageFileName(stem, page), text)) break;
    pages.push_back(text);
  }
  // A range that names pages which are not there is not exported.
  if (last >= 0 && static_cast<int>(pages.size()) != last - first + 1) pages.clear();
  return pages;
}

std::string formatDocument(const std::vector<std::string>& pages, TextFormat format) {
  switch (format) {
    case TextFormat::Ascii:
      return plainDocument(pages, false);
    case TextFormat::Ansi:
      return plainDocument(pages, true);
    case TextFormat::Rtf:
      return rtfDocument(pages);
  }
  return std::string();
}

}  // namespace caldev
