/*
 * Wraps the Windows up-down control by sending messages to m_hWnd, so Create must have succeeded
 * first. The 32-bit messages avoid the 16-bit limits of the older range and position messages.
 */
#include <windows.h>
#include <commctrl.h>

#include "Controls.h"

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(UPDOWN_CLASSA, nullptr, style, rect, parent, id);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
  ::SendMessageA(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
  ::SendMessageA(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

// Returns the position held before the change.
int CSpinButtonCtrl::SetPos32(int position) {
  return static_cast<int>(::SendMessageA(m_hWnd, UDM_SETPOS32, 0, static_cast<LPARAM>(position)));
}

// The control sets error to nonzero when it cannot retrieve the value.
int CSpinButtonCtrl::GetPos32(BOOL* error) const {
  return static_cast<int>(::SendMessageA(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
}

// The result wraps the previous buddy, not the new one.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      ::SendMessageA(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0)));
}
