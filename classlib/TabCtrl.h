// The common tab control.
#pragma once
#include "Wnd.h"

#include <commctrl.h>

// Holds no data of its own; tabs and selection live in the control.
class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Returns the new tab's index, or -1 on failure.
  int InsertItem(int index, const char* text);
  int GetItemCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  BOOL GetItemRect(int index, RECT* rect) const;
  BOOL DeleteAllItems();
};
