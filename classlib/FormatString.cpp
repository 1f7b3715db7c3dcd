/*
 * Builds a message from a string resource, putting the caller's values in place of %1 to %9.
 */
#include "DocView.h"

void AfxFormatString1(CString& text, UINT id, const char* first) { AfxFormatString2(text, id, first, nullptr); }

void AfxFormatString2(CString& text, UINT id, const char* first, const char* second) {
  const char* const values[] = {first, second};
  AfxFormatStrings(text, id, values, 2);
}

void AfxFormatStrings(CString& text, UINT id, const char* const* values, int count) {
  CString pattern;
  pattern.LoadString(id);
  text.Empty();
  const char* p = pattern;
  for (; *p; ++p) {
    // A number beyond count stays as written: with two values "%3" is copied unchanged, while a
    // null value inserts nothing.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && p[1] - '1' < count) {
      const char* value = values[p[1] - '1'];
      text += value ? value : "";
      ++p;
    } else {
      text += *p;
    }
  }
}
