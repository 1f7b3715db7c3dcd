#include "DocView.h"

void AfxFormatString1(CString& text, UINT id, const char* first) { AfxFormatString2(text, id, first, nullptr); }

void AfxFormatString2(CString& text, UINT id, const char* first, const char* second) {
  CString pattern;
  pattern.LoadString(id);
  text.Empty();
  const char* p = pattern;
  for (; *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      const char* value = p[1] == '1' ? first : second;
      text += value ? value : "";
      ++p;
    } else {
      text += *p;
    }
  }
}
