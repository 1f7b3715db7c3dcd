// The common animation control: plays the frames of a clip file or
// resource.
#pragma once
#include "Wnd.h"

#include <commctrl.h>

class CAnimateCtrl : public CWnd {
  DECLARE_DYNAMIC(CAnimateCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // A clip file path or resource; FALSE when it cannot be shown.
  BOOL Open(const char* fileName);
  BOOL Open(UINT resourceId);
  // Frames from..to (-1: the last), repeat times (-1: without end).
  BOOL Play(UINT from, UINT to, UINT repeat);
  BOOL Stop();
  BOOL Close();
};
