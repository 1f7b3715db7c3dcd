// The thin wrappers of CWnd over the window functions.
#include "Dc.h"
#include "Menu.h"
#include "MessageBoxSeam.h"
#include "WinApp.h"
#include "Wnd.h"

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const {
  return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

// Returns FALSE when the bits already match, and then nothing is applied, not even swpFlags. The
// remove bits are cleared before the add bits are set, so a bit named in both ends up set: style
// 6, remove 2, add 1 gives 5.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetStyle();
  DWORD changed = (style & ~remove) | add;
  if (style == changed) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  // The frame is not recalculated by the style change alone. A caller that alters borders or the
  // caption passes SWP_FRAMECHANGED here; the fixed flags make the zero position and size be
  // ignored.
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

// The length leaves out the terminator, so the copy is told length + 1. The reported length may
// exceed the real text, and ReleaseBuffer then cuts the string at the terminator that was written.
void CWnd::GetWindowText(CString& text) const {
  int length = ::GetWindowTextLengthA(m_hWnd);
  ::GetWindowTextA(m_hWnd, text.GetBufferSetLength(length), length + 1);
  text.ReleaseBuffer();
}

// The size includes the terminator: with size 4, "Hello" comes back as "Hel" and the result is 3.
int CWnd::GetWindowText(char* buffer, int size) const {
  return ::GetWindowTextA(m_hWnd, buffer, size);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
BOOL CWnd::ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
// Sends WM_PAINT straight to the window if part of it is invalid, without waiting for the message
// queue.
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// A null rectangle marks the whole client area. Painting follows later, when WM_PAINT arrives or
// UpdateWindow forces it.
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags) {
  return ::RedrawWindow(m_hWnd, rect, region, flags);
}

void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }

// RECT holds left, top, right and bottom in a row, so the address of left, and likewise of right,
// can be read as a POINT. Both corners move by the same offset, which keeps the size.
void CWnd::ClientToScreen(RECT* rect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}

void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }

void CWnd::ScreenToClient(RECT* rect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

// Converts edges to a size: {10, 20, 110, 70} becomes position 10, 20 with width 100 and height
// 50.
void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
  ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               repaint);
}

// A null insertAfter has the value of HWND_TOP, so the window rises to the top of the Z order
// unless flags contains SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

// Centres over alternate if given, otherwise over the parent or owner that ::GetParent yields. All
// the arithmetic is in screen coordinates until the final step for child windows.
void CWnd::CenterWindow(CWnd* alternate) {
  RECT area;
  HWND around = alternate ? alternate->m_hWnd : ::GetParent(m_hWnd);
  // With no such window, or a hidden one, the work area of the primary monitor is used, which
  // leaves out the taskbar.
  if (around && ::IsWindowVisible(around))
    ::GetWindowRect(around, &area);
  else
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT own;
  ::GetWindowRect(m_hWnd, &own);
  int width = own.right - own.left;
  int height = own.bottom - own.top;
  // Half of both edges' sum less the own width leaves equal margins: an area from 100 to 500 and a
  // width of 200 give x = 200, with 100 free on either side.
  int x = (area.left + area.right - width) / 2;
  int y = (area.top + area.bottom - height) / 2;
  // A child is positioned relative to its parent's client area, so the screen point must be
  // converted. This uses the real parent even when alternate chose the area.
  if (GetStyle() & WS_CHILD) {
    POINT origin = {x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &origin);
    x = origin.x;
    y = origin.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result tells whether the window was disabled before the call, not whether the call
// succeeded.
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
// The result wraps the window that had the focus before, not this one.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
// After turning drawing back on, the caller must invalidate the window for changes made meanwhile
// to show.
void CWnd::SetRedraw(BOOL redraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, redraw, 0); }

// The font stays the caller's: it must outlive its use by the window and be deleted by the caller.
void CWnd::SetFont(HFONT font, BOOL redraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const {
  return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
}

// Returns the icon previously set for that size, so the caller can restore or destroy it.
HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(
      ::SendMessageA(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

// A null class name or window name matches any, so either one can be searched for alone.
CWnd* CWnd::FindWindow(const char* className, const char* windowName) {
  return FromHandle(::FindWindowA(className, windowName));
}

BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
void CWnd::SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }

// Emptying first means that a missing control leaves an empty string and returns 0. Going through
// GetWindowText sizes the string to the text, so no fixed buffer limits it.
int CWnd::GetDlgItemText(int id, CString& text) const {
  text.Empty();
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) return 0;
  FromHandle(item)->GetWindowText(text);
  return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

// A result of 0 may be a real zero or a failed conversion; only translated tells them apart.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

// Returns once the message is queued, unlike SendMessage, which waits for the handler. Data that
// the parameters point to must therefore still exist when the message is handled.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

// With a null proc the ticks arrive as WM_TIMER. Reusing an id on this window replaces its running
// timer.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
  return ::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// A null menu takes the bar away. The menu replaced is not destroyed, so its owner must still do
// that.
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
  return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}

int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}

void CWnd::ScrollWindow(int dx, int dy, const RECT* rect, const RECT* clip) {
  ::ScrollWindow(m_hWnd, dx, dy, rect, clip);
}

// Each device context obtained here or from GetWindowDC must be given back through ReleaseDC on
// the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

// A null caption is replaced by the application name, since the system would otherwise show its
// own default title.
int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  return ShowMessageBox({m_hWnd, text, caption ? caption : AfxGetAppName(), type, -1});
}
