/*
 * Makes a panel window from its template and corrects its size by measuring the client area it
 * really got.
 */
#include "ToolPanel.h"

BEGIN_MESSAGE_MAP(ToolPanel, CSkinDialog)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

ToolPanel::ToolPanel(UINT templateId, CWnd* owner)
    : CSkinDialog(templateId, owner), templateId_(templateId), owner_(owner) {
  savedWidth = 312 + 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
  savedHeight = 257 + ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
}

ToolPanel::~ToolPanel() {
  if (m_hWnd) DestroyWindow();
}

BOOL ToolPanel::CreatePanel() {
  if (!Create(templateId_, owner_)) return FALSE;
  RECT r;
  GetWindowRect(&r);
  MoveWindow(r.left, r.top, savedWidth, savedHeight, FALSE);
  // Frames differ between systems: make the client area exact.
  RECT client;
  GetClientRect(&client);
  // A client 310 wide adds 2 to the saved width; one of 312 leaves it alone.
  savedWidth += 312 - client.right;
  savedHeight += 257 - client.bottom;
  MoveWindow(r.left, r.top, savedWidth, savedHeight, FALSE);
  return TRUE;
}

void ToolPanel::OnMouseMove(UINT, CPoint) {
  // Focus already on a child control stays there, so moving the mouse does not interrupt typing.
  if (::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus())) SetFocus();
  Default();
}
