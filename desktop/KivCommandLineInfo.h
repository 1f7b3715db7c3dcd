// The desktop program's command line: a file to import, and "fax" (exactly
// so) or "desktop" (any case) before it.
#pragma once
#include "DocView.h"

class CKivCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const char* text, BOOL isFlag, BOOL isLast) override;
  int faxFlag = 0;
};
