/*
 * Wraps the system's STATIC, BUTTON, LISTBOX, EDIT and SCROLLBAR windows in C++ calls. Each Create
 * passes the system class name to CWnd::Create; after that most calls become a message to m_hWnd
 * through send or sendInt, while scroll bars use the scroll bar API. The code here keeps no copy
 * of a control's state, so a getter asks the window itself and the window must exist first. Owner
 * drawing runs the other way: OnChildNotify takes the structure out of lParam and calls the
 * matching virtual method.
 */
#include "Controls.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Returns only after the control has handled the message, so pointers to the caller's local
// variables may be passed in lParam. The A form makes all text ANSI.
LRESULT send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessageA(wnd->m_hWnd, message, wParam, lParam);
}

// For results that fit an int. The narrowing keeps LB_ERR (-1) and LB_ERRSPACE (-2) negative, so
// callers can test for a result below 0.
int sendInt(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return static_cast<int>(send(wnd, message, wParam, lParam));
}

LPARAM text(const char* s) { return reinterpret_cast<LPARAM>(s); }

}  // namespace

BOOL CStatic::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", caption, style, rect, parent, id);
}

// Returns the bitmap shown before, or null. The caller keeps the duty of deleting its bitmaps; the
// control shows one only with the SS_BITMAP style.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(send(this, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(send(this, STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

UINT CButton::GetState() const { return static_cast<UINT>(send(this, BM_GETSTATE)); }
// Changes only the pressed look; no click is reported to the parent.
void CButton::SetState(BOOL highlight) { send(this, BM_SETSTATE, highlight); }
int CButton::GetCheck() const { return sendInt(this, BM_GETCHECK); }
void CButton::SetCheck(int check) { send(this, BM_SETCHECK, static_cast<WPARAM>(check)); }
// The low byte holds the button's own style, the higher bits the window's. For example 0x5001000B
// (child, visible, tab stop) gives 0x0B, BS_OWNERDRAW.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFF; }

void CButton::SetButtonStyle(UINT style, BOOL redraw) { send(this, BM_SETSTYLE, style, redraw); }

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(send(this, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

// Draws nothing, so a BS_OWNERDRAW button stays blank until a derived class overrides this.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Returning TRUE marks the message as handled, and *result is what the sender gets back.
// Everything but WM_DRAWITEM is left to CWnd.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  *result = TRUE;
  return TRUE;
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

int CListBox::GetCount() const { return sendInt(this, LB_GETCOUNT); }
int CListBox::GetCurSel() const { return sendInt(this, LB_GETCURSEL); }
// An index of -1 clears the selection, and the control then answers LB_ERR although nothing
// failed. For single-selection lists only.
int CListBox::SetCurSel(int index) { return sendInt(this, LB_SETCURSEL, static_cast<WPARAM>(index)); }
int CListBox::GetSel(int index) const { return sendInt(this, LB_GETSEL, static_cast<WPARAM>(index)); }
// LB_SETSEL takes the flag in wParam and the index in lParam, the reverse of the other list
// messages. Index -1 applies the flag to all items of a multiple-selection list.
int CListBox::SetSel(int index, BOOL select) { return sendInt(this, LB_SETSEL, select, index); }
int CListBox::GetSelCount() const { return sendInt(this, LB_GETSELCOUNT); }
int CListBox::GetTopIndex() const { return sendInt(this, LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int index) { return sendInt(this, LB_SETTOPINDEX, static_cast<WPARAM>(index)); }

// Uses send, not sendInt, because item data is as wide as a pointer and an int would cut it in a
// 64-bit build. A bad index gives LB_ERR, which looks the same as stored data of -1.
DWORD_PTR CListBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(send(this, LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
  return sendInt(this, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

int CListBox::GetItemRect(int index, RECT* rect) const {
  return sendInt(this, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// The buffer must hold GetTextLen(index) + 1 chars, as the control writes a terminating null and
// is told no size.
int CListBox::GetText(int index, char* buffer) const {
  return sendInt(this, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
}

void CListBox::GetText(int index, CString& value) const {
  int length = GetTextLen(index);
  // LB_ERR for a bad index: the caller gets an empty string, and the negative length never reaches
  // the buffer call.
  if (length < 0) {
    value.Empty();
    return;
  }
  // The length leaves out the null that LB_GETTEXT also writes: "abc" gives 3, but four chars are
  // stored. ReleaseBuffer must follow before value is used as a string again.
  GetText(index, value.GetBufferSetLength(length));
  value.ReleaseBuffer();
}

int CListBox::GetTextLen(int index) const {
  return sendInt(this, LB_GETTEXTLEN, static_cast<WPARAM>(index));
}

// Index matters only with LBS_OWNERDRAWVARIABLE; otherwise it must be 0 and the height holds for
// all items.
int CListBox::SetItemHeight(int index, UINT height) {
  return sendInt(this, LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0));
}

int CListBox::GetItemHeight(int index) const {
  return sendInt(this, LB_GETITEMHEIGHT, static_cast<WPARAM>(index));
}

// Returns the new item's index. In an LBS_SORT list that is its sorted place, so use this result,
// not the old count, for SetItemData.
int CListBox::AddString(const char* s) { return sendInt(this, LB_ADDSTRING, 0, text(s)); }

// Index -1 appends. The item goes exactly where asked, even in a sorted list.
int CListBox::InsertString(int index, const char* s) {
  return sendInt(this, LB_INSERTSTRING, static_cast<WPARAM>(index), text(s));
}

// Returns the number of items left. Later items move down by one, so a loop that deletes several
// should run from the end.
int CListBox::DeleteString(UINT index) { return sendInt(this, LB_DELETESTRING, index); }
void CListBox::ResetContent() { send(this, LB_RESETCONTENT); }

// Matches the start of an item without regard to case. The search begins after startAfter and
// wraps round: with 4 it tries 5 to the end, then 0 to 4. Use -1 to search from the top.
int CListBox::FindString(int startAfter, const char* s) const {
  return sendInt(this, LB_FINDSTRING, static_cast<WPARAM>(startAfter), text(s));
}

int CListBox::FindStringExact(int startAfter, const char* s) const {
  return sendInt(this, LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), text(s));
}

int CListBox::SelectString(int startAfter, const char* s) {
  return sendInt(this, LB_SELECTSTRING, static_cast<WPARAM>(startAfter), text(s));
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// 0 means equal, so a sorted owner-drawn list without strings gets no order unless this is
// overridden.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    // The sender needs the comparison itself (-1, 0 or 1) as the result, not TRUE as in the other
    // cases.
    case WM_COMPAREITEM:
      *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

// 0 sets the control's largest limit. The limit binds typing and pasting, not text set by the
// program.
void CEdit::LimitText(int maxChars) { send(this, EM_LIMITTEXT, static_cast<WPARAM>(maxChars)); }

// Positions count chars from 0, and end is the position after the last one selected. 0 and -1
// select everything; a start of -1 removes the selection.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  send(this, EM_SETSEL, static_cast<WPARAM>(start), end);
  if (!noScroll) send(this, EM_SCROLLCARET);
}

// Reads the positions through pointers, because the message's return value packs each into 16
// bits. Equal values mean no selection, just the caret.
void CEdit::GetSel(int& start, int& end) const {
  DWORD first = 0, last = 0;
  send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

void CEdit::ReplaceSel(const char* s, BOOL canUndo) { send(this, EM_REPLACESEL, canUndo, text(s)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(send(this, EM_SETREADONLY, readOnly)); }
int CEdit::GetLineCount() const { return sendInt(this, EM_GETLINECOUNT); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(send(this, EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { send(this, EM_SETMODIFY, modified); }
void CEdit::Clear() { send(this, WM_CLEAR); }
void CEdit::Copy() { send(this, WM_COPY); }
void CEdit::Cut() { send(this, WM_CUT); }
void CEdit::Paste() { send(this, WM_PASTE); }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}

// SB_CTL says that m_hWnd is itself the scroll bar; SB_HORZ or SB_VERT would mean a bar on the
// window's border.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }

void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
  ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos);
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) {
  // The API refuses a structure whose size is not filled in, so callers need not set cbSize or
  // fMask.
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

// Unlike GetScrollInfo, the caller must set fMask to say which fields count. The thumb position
// returned by the API is dropped; GetScrollPos reads it.
BOOL CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
  info->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
  return TRUE;
}

void CScrollBar::ShowScrollBar(BOOL show) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
BOOL CScrollBar::EnableScrollBar(UINT arrows) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
