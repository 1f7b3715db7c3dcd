/*
 * Wraps the Windows tab control: Create makes the window, and the other methods each send it one
 * message, so they need m_hWnd to exist.
 */
#include "TabCtrl.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The control's window class has to be registered before a window can be made from it.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&controls);
  return CWnd::Create(WC_TABCONTROLA, nullptr, style, rect, parent, id);
}

int CTabCtrl::InsertItem(int index, const char* text) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  // The cast only satisfies the structure, which also serves for reading; inserting does not write
  // to the text.
  item.pszText = const_cast<char*>(text);
  return static_cast<int>(::SendMessageA(m_hWnd, TCM_INSERTITEMA, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(&item)));
}

int CTabCtrl::GetItemCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }

// Gives -1 when no tab is selected.
int CTabCtrl::GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0)); }

// Returns the previously selected tab. Selecting this way sends the parent no TCN_SELCHANGE, so
// callers must switch the page themselves.
int CTabCtrl::SetCurSel(int index) {
  return static_cast<int>(::SendMessageA(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
  return static_cast<BOOL>(
      ::SendMessageA(m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(::SendMessageA(m_hWnd, TCM_DELETEALLITEMS, 0, 0)); }
