#include "BubBmpButton.h"

#include "BubbleWnd.h"
#include "ScanMessages.h"
#include "WinApp.h"

BubbleWnd* BubBmpButton::sharedBubble = nullptr;
BOOL BubBmpButton::helpTimerRunning = FALSE;
HWND BubBmpButton::helpTimerOwner = nullptr;

BEGIN_MESSAGE_MAP(BubBmpButton, CBitmapButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_MESSAGE(WM_BUBBLEQUERY, OnBubbleQuery)
END_MESSAGE_MAP()

namespace {

bool inClient(const CWnd* wnd, POINT p) {
  RECT client;
  wnd->GetClientRect(&client);
  return ::PtInRect(&client, p) != FALSE;
}

// Only windows of this process are asked: for another program's window
// the message means something else, and that window may hang.
bool takesBubble(HWND wnd) {
  if (!wnd) return false;
  DWORD process = 0;
  ::GetWindowThreadProcessId(wnd, &process);
  if (process != ::GetCurrentProcessId()) return false;
  return ::SendMessageA(wnd, WM_BUBBLEQUERY, 0, 0) == BUBBLE_ANSWER;
}

// The button and every window it lies in are enabled.
bool takesInput(HWND wnd) {
  for (HWND w = wnd; w && w != ::GetDesktopWindow(); w = ::GetAncestor(w, GA_PARENT))
    if (!::IsWindowEnabled(w)) return false;
  return wnd != nullptr;
}

}  // namespace

BubBmpButton::BubBmpButton() : tipId(0), pressed(FALSE), cursor(nullptr), previousCursor(nullptr) {}

BubBmpButton::~BubBmpButton() {
  stopHelpTimer();
  DestroyBubble(sharedBubble);
}

// The second of two quick clicks arrives as a double click, which an
// owner-drawn button answers with a notification instead of a press: the
// click would be lost. Here it is a press like any other, with all that the
// button and its derived kinds do on a press.
LRESULT BubBmpButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK && m_hWnd) return SendMessage(WM_LBUTTONDOWN, wParam, lParam);
  return CBitmapButton::WindowProc(message, wParam, lParam);
}

void BubBmpButton::SetButtonCursor(UINT cursorId) {
  HCURSOR loaded = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(cursorId));
  if (!loaded) return;
  previousCursor = m_hWnd ? reinterpret_cast<HCURSOR>(::GetClassLongPtrA(m_hWnd, GCLP_HCURSOR)) : nullptr;
  cursor = loaded;
}

void BubBmpButton::stopHelpTimer() {
  if (!helpTimerRunning) return;
  if (::IsWindow(helpTimerOwner)) ::KillTimer(helpTimerOwner, BUBBLE_TIMER);
  helpTimerRunning = FALSE;
  helpTimerOwner = nullptr;
}

void BubBmpButton::OnMouseMove(UINT, CPoint point) {
  Default();
  if (!tipId) return;
  stopHelpTimer();
  if (inClient(this, point) && !(GetState() & BST_PUSHED)) {
    if (!sharedBubble) {
      if (!pressed) {
        SetTimer(BUBBLE_TIMER, 300);
        helpTimerRunning = TRUE;
        helpTimerOwner = m_hWnd;
      }
      return;
    }
    if (sharedBubble->GetTipId() == tipId) return;
    POINT cursorAt;
    ::GetCursorPos(&cursorAt);
    sharedBubble->ShowTip(tipId, cursorAt.x, cursorAt.y + 10);
    SetCapture();
    return;
  }
  if (!sharedBubble) return;
  ::ReleaseCapture();
  POINT screen = point;
  ClientToScreen(&screen);
  if (!takesBubble(::WindowFromPoint(screen))) DestroyBubble(sharedBubble);
}

void BubBmpButton::OnTimer(UINT_PTR id) {
  if (id != BUBBLE_TIMER) return;
  stopHelpTimer();
  KillTimer(BUBBLE_TIMER);
  // The pointer came to rest just before the window was disabled (a window
  // of the application waits): timers still arrive, but the bubble's mouse
  // capture would hand this button the clicks meant for nothing.
  if (pressed || !takesInput(m_hWnd)) return;
  DestroyBubble(sharedBubble);
  POINT cursorAt;
  ::GetCursorPos(&cursorAt);
  POINT local = cursorAt;
  ScreenToClient(&local);
  if (!inClient(this, local)) return;
  sharedBubble = new BubbleWnd(this);
  sharedBubble->ShowTip(tipId, cursorAt.x, cursorAt.y + 10);
  SetCapture();
}

void BubBmpButton::SuppressBubble() {
  pressed = TRUE;
  stopHelpTimer();
  if (sharedBubble) {
    ::ReleaseCapture();
    DestroyBubble(sharedBubble);
  }
}

void BubBmpButton::OnPress(UINT, CPoint) {
  SuppressBubble();
  Default();
}

void BubBmpButton::OnLButtonUp(UINT, CPoint) {
  Default();
  pressed = FALSE;
}

BOOL BubBmpButton::OnSetCursor(CWnd*, UINT hitTest, UINT) {
  if (cursor && hitTest == HTCLIENT) {
    ::SetCursor(cursor);
    return TRUE;
  }
  return static_cast<BOOL>(Default());
}

LRESULT BubBmpButton::OnBubbleQuery(WPARAM, LPARAM) { return BUBBLE_ANSWER; }
