/*
 * Implements a text class on top of one std::string, m_text. Assignment, appending and comparison
 * take a null pointer as empty text, and the slicing methods clamp their ranges instead of
 * failing. GetBuffer and ReleaseBuffer form a pair that lets outside code write straight into the
 * string. The archive operators at the end store the text behind a length prefix that widens with
 * the length, and the two must be changed together.
 */
#include "CString.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Archive.h"
#include "Exceptions.h"
#include "WinApp.h"

CString& CString::operator=(const char* text) {
  m_text = text ? text : "";
  return *this;
}

CString& CString::operator=(char ch) {
  m_text.assign(1, ch);
  return *this;
}

CString& CString::operator+=(const CString& text) {
  m_text += text.m_text;
  return *this;
}

CString& CString::operator+=(const char* text) {
  if (text) m_text += text;
  return *this;
}

CString& CString::operator+=(char ch) {
  m_text += ch;
  return *this;
}

int CString::Compare(const char* text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }

int CString::CompareNoCase(const char* text) const {
  return _stricmp(m_text.c_str(), text ? text : "");
}

CString CString::Mid(int first) const { return Mid(first, GetLength() - first); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  // The start is clamped before the count, which depends on it: for "hello", Mid(3, 10) becomes
  // start 3, count 2, and Mid(9, 1) becomes start 5, count 0.
  if (first > GetLength()) first = GetLength();
  if (count < 0) count = 0;
  if (count > GetLength() - first) count = GetLength() - first;
  return CString(m_text.c_str() + first, count);
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count < 0) count = 0;
  // Clamped here because the start is derived from it: Right(10) of five characters would
  // otherwise begin at -5.
  if (count > GetLength()) count = GetLength();
  return Mid(GetLength() - count, count);
}

void CString::MakeUpper() {
  // The cast matters: toupper is undefined for the negative values that a signed char gives above
  // 0x7F.
  for (char& c : m_text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void CString::MakeLower() {
  for (char& c : m_text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void CString::TrimLeft() {
  size_t n = 0;
  while (n < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[n]))) ++n;
  m_text.erase(0, n);
}

void CString::TrimRight() {
  size_t n = m_text.size();
  while (n > 0 && std::isspace(static_cast<unsigned char>(m_text[n - 1]))) --n;
  m_text.erase(n);
}

int CString::Find(char ch, int start) const {
  // A start equal to the length is allowed and simply finds nothing.
  if (start < 0 || start > GetLength()) return -1;
  size_t at = m_text.find(ch, start);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
  if (!text || start < 0 || start > GetLength()) return -1;
  size_t at = m_text.find(text, start);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
  size_t at = m_text.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char from, char to) {
  int count = 0;
  for (char& c : m_text) {
    if (c == from) {
      c = to;
      ++count;
    }
  }
  return count;
}

BOOL CString::LoadString(UINT id) {
  if (LoadString(AfxGetResourceHandle(), id)) return TRUE;
  // The program's own module is the second choice, tried only if it differs from the resource
  // module.
  return AfxGetResourceHandle() != AfxGetInstanceHandle() && LoadString(AfxGetInstanceHandle(), id);
}

BOOL CString::LoadString(HINSTANCE module, UINT id) {
  // LoadString cannot tell the length in advance: grow until the text fits.
  for (int size = 256;; size *= 2) {
    std::string buffer(size, '\0');
    int length = ::LoadStringA(module, id, &buffer[0], size);
    // LoadStringA cuts text to size - 1 characters, so a length of 255 with a 256 buffer may be a
    // cut one and is retried with 512. At 65536 the text is taken as it is.
    if (length < size - 1 || size >= 65536) {
      m_text.assign(buffer.c_str(), length > 0 ? length : 0);
      // A missing string and an empty one both give FALSE and leave the text empty.
      return length > 0;
    }
  }
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::Format(UINT formatId, ...) {
  CString format;
  // If the string cannot be loaded, the format is empty and so is the result.
  format.LoadString(formatId);
  va_list args;
  va_start(args, formatId);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
  va_list probe;
  // Measuring uses up an argument list, so it works on a copy and leaves args for the real pass.
  va_copy(probe, args);
  int length = std::vsnprintf(nullptr, 0, format, probe);
  va_end(probe);
  if (length < 0) {
    m_text.clear();
    return;
  }
  // Formatted into a separate string and swapped in at the end, so an argument may point into this
  // string's own text. The extra character is for the terminator.
  std::string text(length + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, args);
  text.resize(length);
  m_text.swap(text);
}

// Returns at least minLength writable characters, keeping the present text and padding with zeros.
// The padding counts towards GetLength until ReleaseBuffer sets the true length.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(minLength);
  return &m_text[0];
}

char* CString::GetBufferSetLength(int length) {
  m_text.resize(length > 0 ? length : 0);
  return &m_text[0];
}

void CString::ReleaseBuffer(int newLength) {
  // A negative or too large length means measuring up to the first zero, so the writer must have
  // terminated the text in that case.
  if (newLength < 0 || newLength > GetLength()) newLength = static_cast<int>(std::strlen(m_text.c_str()));
  m_text.resize(newLength);
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CArchive& operator<<(CArchive& ar, const CString& text) {
  DWORD length = static_cast<DWORD>(text.GetLength());
  // 0xFF and 0xFFFF are escape marks, so lengths that would collide use the next wider form. 254
  // is the single byte FE, 300 is FF 2C 01, and 65534 is already written as FF FF FF FE FF 00 00.
  if (length < 0xFF) {
    ar << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
  } else {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
  }
  ar.Write(static_cast<const char*>(text), length);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& text) {
  BYTE shortLength = 0;
  ar >> shortLength;
  DWORD length = shortLength;
  // Each escape mark replaces the length read so far with the wider one that follows it.
  if (shortLength == 0xFF) {
    WORD wordLength = 0;
    ar >> wordLength;
    length = wordLength;
    if (wordLength == 0xFFFF) ar >> length;
  }
  // Emptied first and assigned only when everything has been read, so text is left empty if the
  // archive ends too early.
  text.Empty();
  if (length) {
    // Read in pieces so that a damaged length cannot ask for gigabytes at once.
    char chunk[4096];
    CString result;
    while (length) {
      UINT part = length < sizeof chunk ? length : sizeof chunk;
      if (ar.Read(chunk, part) != part) AfxThrowArchiveException(CArchiveException::endOfFile);
      result += CString(chunk, static_cast<int>(part));
      length -= part;
    }
    text = result;
  }
  return ar;
}
