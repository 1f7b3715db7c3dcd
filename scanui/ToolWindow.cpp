#include "ToolWindow.h"

#include "JobList.h"
#include "ToneCurves.h"

BEGIN_MESSAGE_MAP(ToolWindow, CSkinDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
END_MESSAGE_MAP()

ToolWindow::ToolWindow(UINT templateId, CWnd* owner, Panel)
    : CSkinDialog(templateId, owner), templateId_(templateId), owner_(owner) {
  // The dialog can place the window before it is shown.
  savedWidth = 312 + 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
  savedHeight = 257 + ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
}

BOOL ToolWindow::CreatePanel() {
  if (!Create(templateId_, owner_)) return FALSE;
  RECT r;
  GetWindowRect(&r);
  MoveWindow(r.left, r.top, savedWidth, savedHeight, FALSE);
  RECT client;
  GetClientRect(&client);
  // Frames differ between systems: make the client area exact.
  savedWidth += 312 - client.right;
  savedHeight += 257 - client.bottom;
  MoveWindow(r.left, r.top, savedWidth, savedHeight, FALSE);
  return TRUE;
}

ToolWindow::~ToolWindow() {
  if (m_hWnd) DestroyWindow();
}

void ToolWindow::InvalidateValues(int) {
  if (m_hWnd) Invalidate(FALSE);
}

void ToolWindow::ResetCurves() { ResetSettingsCurves(currentSettings); }

BOOL ToolWindow::SetGrayMode(BOOL gray) {
  const BOOL changed = grayMode != gray;
  grayMode = gray;
  return changed;
}

LRESULT ToolWindow::OnWindowPosChanged(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (pos && (pos->flags & SWP_HIDEWINDOW)) OnHidden();
  return result;
}

void ToolWindow::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
}

HBRUSH ToolWindow::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  return reinterpret_cast<HBRUSH>(Default());
}

// The window takes the keyboard focus when the mouse comes over it.
void ToolWindow::OnMouseMove(UINT, CPoint) {
  if (::GetFocus() != m_hWnd && !IsChild(CWnd::GetFocus())) SetFocus();
  Default();
}
