// Windows as objects. A CWnd is attached to its window in the handle map
// for its whole life; windows the library did not create or subclass get
// a temporary wrapper from FromHandle.
//
// Every window the library creates goes through AfxWndProc from its first
// message on (WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE): the window is
// subclassed while CreateWindowEx runs, and the class's own procedure
// (DefWindowProc for the library's classes, DefDlgProc for dialogs, the
// control's procedure for a control) does the default processing.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include "CString.h"
#include "CmdTarget.h"
#include "Geometry.h"

class CDC;
class CMenu;
class CScrollBar;

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd;
  WNDPROC m_pfnSuper;  // the procedure that does the default processing
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The attached object, or a temporary wrapper (valid while the window
  // lives); null for a null handle.
  static CWnd* FromHandle(HWND hWnd);
  // Only an attached object.
  static CWnd* FromHandlePermanent(HWND hWnd);
  BOOL Attach(HWND hWnd);
  HWND Detach();
  // Routes an existing window's messages through this object; the
  // window's own procedure does the default processing.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                        int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                        LPVOID param = nullptr);
  virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  // Last call for the object after its window is gone (e.g. delete this).
  virtual void PostNcDestroy() {}
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  // Called by the application's message loop (not by foreign loops).
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The message procedure: the message map, then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A message a parent passes on to its control (WM_DRAWITEM and the
  // other owner-draw messages); TRUE when the control handled it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Default processing of the message being handled.
  LRESULT Default();

  // Window state and geometry.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  void SetWindowText(const char* text);
  void GetWindowText(CString& text) const;
  int GetWindowText(char* buffer, int size) const;
  int GetWindowTextLength() const;
  BOOL ShowWindow(int cmdShow);
  void UpdateWindow();
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void ValidateRect(const RECT* rect);
  BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void CenterWindow(CWnd* alternate = nullptr);
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  void BringWindowToTop();
  BOOL SetForegroundWindow();
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  void SetRedraw(BOOL redraw = TRUE);
  void SetFont(HFONT font, BOOL redraw = TRUE);
  HFONT GetFont() const;
  HICON SetIcon(HICON icon, BOOL big);

  // Relatives and children.
  CWnd* GetParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  static CWnd* FindWindow(const char* className, const char* windowName);
  BOOL IsChild(const CWnd* wnd) const;
  void SetDlgItemText(int id, const char* text);
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Messages and timers.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Menus, scrolling, drawing, boxes.
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  void DrawMenuBar();
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void ScrollWindow(int dx, int dy, const RECT* rect = nullptr, const RECT* clip = nullptr);
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  // Through the library's message-box seam.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

 protected:
  // Default handlers; a class lists ON_WM_... entries and overrides them,
  // calling these for the default processing.
  int OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
  BOOL OnNcCreate(LPCREATESTRUCTA) { return static_cast<BOOL>(Default()); }
  void OnDestroy() { Default(); }
  void OnNcDestroy() { Default(); }
  void OnClose() { Default(); }
  void OnPaint() { Default(); }
  void OnNcPaint() { Default(); }
  BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnRButtonDblClk(UINT, CPoint) { Default(); }
  void OnMButtonDown(UINT, CPoint) { Default(); }
  void OnMButtonUp(UINT, CPoint) { Default(); }
  void OnNcLButtonDown(UINT, CPoint) { Default(); }
  void OnNcMouseMove(UINT, CPoint) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  void OnSysChar(UINT, UINT, UINT) { Default(); }
  void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
  void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
  LRESULT OnNcHitTest(CPoint) { return Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  BOOL OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  void OnActivateApp(BOOL, DWORD) { Default(); }
  int OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
  void OnCancelMode() { Default(); }
  void OnCaptureChanged(CWnd*) { Default(); }
  void OnEnable(BOOL) { Default(); }
  // With an application dialog colour, dialogs and their static texts and
  // buttons are drawn on it.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnSysCommand(UINT, LPARAM) { Default(); }
  BOOL OnQueryEndSession() { return static_cast<BOOL>(Default()); }
  void OnEndSession(BOOL) { Default(); }
  // Owner-drawn controls draw themselves: the parent passes these on to
  // the control's object (or an owner-drawn menu's).
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  int OnCompareItem(int id, LPCOMPAREITEMSTRUCT item);
  void OnDeleteItem(int id, LPDELETEITEMSTRUCT item);
  void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  // The point is the screen's (-1, -1 from the keyboard).
  void OnContextMenu(CWnd*, CPoint) { Default(); }
  // A key that matches no item of an open menu: 0 for the default (beep).
  LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  BOOL OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
  void OnPaletteChanged(CWnd*) { Default(); }
  void OnDropFiles(HDROP) { Default(); }
  // The query message of the 3-D control look, which does not exist here.
  LRESULT OnQuery3dControls(WPARAM, LPARAM) { return 0; }

  DECLARE_MESSAGE_MAP()

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend void AfxHookWindowCreate(CWnd* wnd);
  friend class CDialog;
};

// The procedure of every window the library handles.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a window class of this module with DefWindowProc as its
// procedure; returns its name (the same name for the same arguments).
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr,
                                HBRUSH background = nullptr, HICON icon = nullptr);
// Registers the class unless this module has it already.
BOOL AfxRegisterClass(WNDCLASSA* wndClass);
// The next window this thread creates belongs to wnd (used by CreateEx
// and the dialogs); AfxUnhookWindowCreate ends a creation. Return FALSE
// when a hook could not be set.
void AfxHookWindowCreate(CWnd* wnd);
BOOL AfxUnhookWindowCreate();

// The 3-D control look's query message.
#define WM_QUERY3DCONTROLS 0x11F0

// The Help command (a frame's F1, a dialog's Help button), and the base of
// the help contexts F1 gives a frame or a dialog: base + its resource id.
#define ID_HELP 0xE146
#define HID_BASE_RESOURCE 0x00020000

// Window message entries and the signatures of their handlers.
#define CLASSLIB_POINT CPoint(c.lParam)
#define ON_WM_CREATE() \
  CLASSLIB_MESSAGE(WM_CREATE, c.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCTA>(c.lParam)))
#define ON_WM_NCCREATE() \
  CLASSLIB_MESSAGE(WM_NCCREATE, c.result = self->OnNcCreate(reinterpret_cast<LPCREATESTRUCTA>(c.lParam)))
#define ON_WM_DESTROY() CLASSLIB_MESSAGE(WM_DESTROY, self->OnDestroy())
#define ON_WM_NCDESTROY() CLASSLIB_MESSAGE(WM_NCDESTROY, self->OnNcDestroy())
#define ON_WM_CLOSE() CLASSLIB_MESSAGE(WM_CLOSE, self->OnClose())
#define ON_WM_PAINT() CLASSLIB_MESSAGE(WM_PAINT, self->OnPaint())
#define ON_WM_NCPAINT() CLASSLIB_MESSAGE(WM_NCPAINT, self->OnNcPaint())
#define ON_WM_ERASEBKGND() \
  CLASSLIB_MESSAGE(WM_ERASEBKGND, c.result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))))
#define ON_WM_TIMER() CLASSLIB_MESSAGE(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(c.wParam)))
#define ON_WM_SIZE() \
  CLASSLIB_MESSAGE(WM_SIZE, self->OnSize(static_cast<UINT>(c.wParam), static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam))))
#define ON_WM_MOVE() \
  CLASSLIB_MESSAGE(WM_MOVE, self->OnMove(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam))))
#define ON_WM_SHOWWINDOW() \
  CLASSLIB_MESSAGE(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
#define CLASSLIB_MOUSE(msg, fn) CLASSLIB_MESSAGE(msg, self->fn(static_cast<UINT>(c.wParam), CLASSLIB_POINT))
#define ON_WM_MOUSEMOVE() CLASSLIB_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() CLASSLIB_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() CLASSLIB_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() CLASSLIB_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() CLASSLIB_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() CLASSLIB_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() CLASSLIB_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() CLASSLIB_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() CLASSLIB_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_NCLBUTTONDOWN() CLASSLIB_MOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCMOUSEMOVE() CLASSLIB_MOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
// Keys: handler(virtual key or character, repeat count, key flags: the
// scan code, extended, context, previous state and transition bits).
#define CLASSLIB_KEYS(msg, fn) \
  CLASSLIB_MESSAGE(msg, self->fn(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_KEYDOWN() CLASSLIB_KEYS(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() CLASSLIB_KEYS(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() CLASSLIB_KEYS(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() CLASSLIB_KEYS(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() CLASSLIB_KEYS(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() CLASSLIB_KEYS(WM_SYSCHAR, OnSysChar)
#define CLASSLIB_SCROLL(msg, fn)                                                           \
  CLASSLIB_MESSAGE(msg, self->fn(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                 reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))
#define ON_WM_HSCROLL() CLASSLIB_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() CLASSLIB_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_SETCURSOR()                                                                     \
  CLASSLIB_MESSAGE(WM_SETCURSOR, c.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                              LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_NCHITTEST() CLASSLIB_MESSAGE(WM_NCHITTEST, c.result = self->OnNcHitTest(CLASSLIB_POINT))
#define ON_WM_SETFOCUS() \
  CLASSLIB_MESSAGE(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_KILLFOCUS() \
  CLASSLIB_MESSAGE(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_NCACTIVATE() \
  CLASSLIB_MESSAGE(WM_NCACTIVATE, c.result = self->OnNcActivate(static_cast<BOOL>(c.wParam)))
#define ON_WM_ACTIVATE()                                                                      \
  CLASSLIB_MESSAGE(WM_ACTIVATE, self->OnActivate(LOWORD(c.wParam),                            \
                                                 CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), \
                                                 static_cast<BOOL>(HIWORD(c.wParam))))
#define ON_WM_ACTIVATEAPP() \
  CLASSLIB_MESSAGE(WM_ACTIVATEAPP, self->OnActivateApp(static_cast<BOOL>(c.wParam), static_cast<DWORD>(c.lParam)))
#define ON_WM_MOUSEACTIVATE()                                                                        \
  CLASSLIB_MESSAGE(WM_MOUSEACTIVATE, c.result = self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                                      LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_CANCELMODE() CLASSLIB_MESSAGE(WM_CANCELMODE, self->OnCancelMode())
#define ON_WM_CAPTURECHANGED() \
  CLASSLIB_MESSAGE(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))
#define ON_WM_ENABLE() CLASSLIB_MESSAGE(WM_ENABLE, self->OnEnable(static_cast<BOOL>(c.wParam)))
// Every WM_CTLCOLOR... message; handler(dc, control, CTLCOLOR_... kind).
#define ON_WM_CTLCOLOR()                                                                        \
  {MSGMAP_MESSAGE, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, 0, nullptr,                     \
   CLASSLIB_THUNK(c.result = reinterpret_cast<LRESULT>(self->OnCtlColor(                        \
                      CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)),                          \
                      CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), c.message - WM_CTLCOLORMSGBOX)))},
#define ON_WM_SYSCOMMAND() \
  CLASSLIB_MESSAGE(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam))
#define ON_WM_QUERYENDSESSION() CLASSLIB_MESSAGE(WM_QUERYENDSESSION, c.result = self->OnQueryEndSession())
#define ON_WM_ENDSESSION() CLASSLIB_MESSAGE(WM_ENDSESSION, self->OnEndSession(static_cast<BOOL>(c.wParam)))
#define ON_WM_DRAWITEM() \
  CLASSLIB_MESSAGE(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_MEASUREITEM() \
  CLASSLIB_MESSAGE(WM_MEASUREITEM, self->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_COMPAREITEM() \
  CLASSLIB_MESSAGE(WM_COMPAREITEM, c.result = self->OnCompareItem(static_cast<int>(c.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam)))
#define ON_WM_DELETEITEM() \
  CLASSLIB_MESSAGE(WM_DELETEITEM, self->OnDeleteItem(static_cast<int>(c.wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam)); c.result = TRUE)
#define ON_WM_GETMINMAXINFO() \
  CLASSLIB_MESSAGE(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)))
#define ON_WM_INITMENUPOPUP()                                                                     \
  CLASSLIB_MESSAGE(WM_INITMENUPOPUP, self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), \
                                                           LOWORD(c.lParam), static_cast<BOOL>(HIWORD(c.lParam))))
#define ON_WM_CONTEXTMENU() \
  CLASSLIB_MESSAGE(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), CLASSLIB_POINT))
#define ON_WM_MENUCHAR()                                                                        \
  CLASSLIB_MESSAGE(WM_MENUCHAR, c.result = self->OnMenuChar(LOWORD(c.wParam), HIWORD(c.wParam),      \
                                                            CMenu::FromHandle(reinterpret_cast<HMENU>(c.lParam))))
#define ON_WM_QUERYNEWPALETTE() CLASSLIB_MESSAGE(WM_QUERYNEWPALETTE, c.result = self->OnQueryNewPalette())
#define ON_WM_PALETTECHANGED() \
  CLASSLIB_MESSAGE(WM_PALETTECHANGED, self->OnPaletteChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_DROPFILES() CLASSLIB_MESSAGE(WM_DROPFILES, self->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)))
