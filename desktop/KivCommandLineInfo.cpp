#include "KivCommandLineInfo.h"

#include <cstring>

void CKivCommandLineInfo::ParseParam(const char* text, BOOL isFlag, BOOL isLast) {
  // The last parameter is the file, whatever it looks like.
  if (isLast) {
    m_strFileName = text;
    m_nShellCommand = FileOpen;
    return;
  }
  if (!isFlag) return;
  if (lstrcmpiA(text, "desktop") == 0) {
    faxFlag = 0;
  } else if (std::strcmp(text, "fax") == 0) {
    faxFlag = 1;
  }
}
