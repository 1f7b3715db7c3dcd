// The class library's string: a growable, zero-terminated character string
// with value semantics.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <string>

class CArchive;

class CString {
 public:
  CString() = default;
  CString(const char* text) : m_text(text ? text : "") {}
  CString(const char* text, int length) : m_text(text ? text : "", length > 0 ? length : 0) {}
  CString(char ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}

  int GetLength() const { return static_cast<int>(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }

  char GetAt(int index) const { return m_text.at(index); }
  char operator[](int index) const { return m_text.at(index); }
  void SetAt(int index, char ch) { m_text.at(index) = ch; }
  operator const char*() const { return m_text.c_str(); }

  CString& operator=(const char* text);
  CString& operator=(char ch);
  CString& operator+=(const CString& text);
  CString& operator+=(const char* text);
  CString& operator+=(char ch);

  // Ordinal comparison: < 0, 0, > 0.
  int Compare(const char* text) const;
  // The same, ignoring the case of letters.
  int CompareNoCase(const char* text) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;

  void MakeUpper();
  void MakeLower();
  void TrimLeft();
  void TrimRight();

  // Positions from 0, or -1 when absent.
  int Find(char ch, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  int ReverseFind(char ch) const;
  int Replace(char from, char to);

  // Loads string id from the class library's resource module (see
  // AfxGetResourceHandle); FALSE, and empty, when there is no such string.
  BOOL LoadString(UINT id);
  // The same from a given module.
  BOOL LoadString(HINSTANCE module, UINT id);

  // printf-style formatting into this string, of any length.
  void Format(const char* format, ...);
  void FormatV(const char* format, va_list args);
  // The same with the format taken from the string table.
  void Format(UINT formatId, ...);

  // Direct access to at least minLength characters plus the terminator;
  // ReleaseBuffer ends it, taking the length given or up to the first zero.
  char* GetBuffer(int minLength);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

// Archive form: the length (one byte below 255; else 0xFF and a word below
// 0xFFFE; else 0xFF, 0xFFFF and a double word), then the characters.
CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);
