/*
 * Shows a bitmap button whose state number picks the picture. The move and button handlers feed
 * TrackMouse, which updates state, lets followPointer choose between mouse capture and leave
 * tracking, and then passes the message on to the parent bar. A click or drop comes back through
 * OnClick or OnDropStack, which send the command id as WM_COMMAND. UpdateFrom takes another path:
 * the command's update handler enables or disables the window, and OnEnable turns that into a
 * state.
 */
#include "DropButton.h"

#include "DocView.h"

#include "BarBackground.h"
#include "KivApp.h"
#include "TransparentDraw.h"

// Null without an application or a main window; the callers check for it before sending.
CWnd* DropCommandWindow() {
  CKivApp* app = KivApp();
  return app ? app->m_pMainWnd : nullptr;
}

namespace {

// A drop button's state while its command's update handler runs.
class DropButtonCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    // Records that a handler has decided, so that DoUpdate doesn't disable the button for want of
    // one.
    m_bEnableChanged = TRUE;
    // Both sides are reduced to true or false, since any nonzero BOOL means enabled. EnableWindow
    // is called only on a real change.
    if ((::IsWindowEnabled(m_pOther->m_hWnd) != FALSE) != (on != FALSE)) ::EnableWindow(m_pOther->m_hWnd, on);
  }
  // A picture button has no check mark or caption, so these two requests are ignored.
  void SetCheck(int) override {}
  void SetText(const char*) override {}
};

}  // namespace

void CDropButton::UpdateFrom(CCmdTarget* bar, CFrameWnd* target, BOOL disableIfNoHandler) {
  if (!m_hWnd) return;
  DropButtonCmdUI state;
  state.m_nID = static_cast<UINT>(commandId);
  state.m_pOther = this;
  // Once the bar has handled the update, the frame isn't asked, so it can't overrule the bar.
  if (bar && bar->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) return;
  state.DoUpdate(target, disableIfNoHandler);
}

CDropButton::CDropButton() : rightButtonPresses(0), onBackground(0), commandId(0), state(0) {}

CDropButton::~CDropButton() {
  // Destroyed here, while the object and its bitmaps still exist for messages sent during the
  // destruction.
  if (m_hWnd) DestroyWindow();
}

BOOL CDropButton::Create(DWORD style, CWnd* parentBar, int id, int rightPresses, int background) {
  // Stored before CreateEx, because window creation can already send messages to the handlers that
  // read them.
  commandId = id;
  rightButtonPresses = rightPresses;
  onBackground = background;
  const char* className =
      AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
  // Created with no size; SetBitmaps gives the window the size of its up picture.
  if (!CreateEx(0, className, "", style | WS_CHILD, 0, 0, 0, 0, parentBar ? parentBar->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  CString text;
  if (text.LoadString(static_cast<UINT>(id))) {
    // The tip is the string up to the first line break: "Print\nMore" gives "Print". Without a
    // break the whole string is used.
    const int end = text.Find('\n');
    if (end >= 0) text = text.Left(end);
  }
  tipText = text;
  return TRUE;
}

BOOL CDropButton::SetBitmaps(const char* up, const char* down, const char* focus, const char* disabled) {
  // All four go first, since Attach needs empty objects. If the up picture then fails to load, the
  // button has no picture left.
  upBitmap.DeleteObject();
  downBitmap.DeleteObject();
  focusBitmap.DeleteObject();
  disabledBitmap.DeleteObject();
  CKivApp* app = KivApp();
  HBITMAP upPicture = up && app ? app->LoadBitmapResource(up, nullptr) : nullptr;
  if (!upPicture) return FALSE;
  upBitmap.Attach(upPicture);
  BOOL complete = TRUE;
  const std::pair<const char*, CBitmap*> optional[] = {{down, &downBitmap}, {focus, &focusBitmap},
                                                       {disabled, &disabledBitmap}};
  // A null name is allowed and isn't a failure. A name that can't be loaded makes the result
  // FALSE, but the remaining pictures are still tried.
  for (const auto& picture : optional) {
    if (!picture.first) continue;
    HBITMAP loaded = app->LoadBitmapResource(picture.first, nullptr);
    if (loaded) {
      picture.second->Attach(loaded);
    } else {
      complete = FALSE;
    }
  }
  BITMAP info = {};
  upBitmap.GetBitmap(&info);
  // The up picture alone sets the size; the others are drawn into the same area. Without a window
  // this step is skipped, so Create has to come first.
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return complete;
}

void CDropButton::MoveTo(int x, int y) {
  RECT r = {};
  if (m_hWnd) GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, so only its width and height are used; rect itself is
  // in the parent's coordinates.
  rect = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  if (m_hWnd) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CDropButton::pressedState(UINT flags) const {
  if (flags & MK_LBUTTON) return 1;
  // The right button counts as a press only for buttons created with rightPresses set.
  if (rightButtonPresses && (flags & MK_RBUTTON)) return 1;
  return 2;
}

// Pressed, the button holds the mouse capture to learn where the button
// goes up. Only pointed at, it asks to be told when the pointer leaves:
// while the mouse is captured the frame's shortcut keys do nothing, and the
// pointer may rest on a button for as long as it likes.
void CDropButton::followPointer() {
  if (state == 1) {
    if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
    return;
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Windows drops this request once the leave message is sent, so it is made anew on each change
  // to state 2.
  TRACKMOUSEEVENT leave = {sizeof leave, TME_LEAVE, m_hWnd, 0};
  ::TrackMouseEvent(&leave);
}

void CDropButton::TrackMouse(UINT message, UINT flags, int x, int y) {
  // A double click replaces the second press, and counting it as a release puts the button back
  // up.
  const bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_LBUTTONDBLCLK;
  // State 3 matches neither branch: a disabled button keeps its picture, though the message still
  // goes on to the bar.
  if (state == 0) {
    HWND capture = ::GetCapture();
    // While another window holds the capture, as during a drag, the button doesn't light up.
    if (!up && (!capture || capture == m_hWnd)) {
      state = pressedState(flags);
      followPointer();
      Invalidate(FALSE);
    }
  } else if (state == 1 || state == 2) {
    if (up) {
      state = 0;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      Invalidate(FALSE);
    } else {
      RECT client;
      GetClientRect(&client);
      // With the capture held, moves outside the button arrive here as well; they end the press
      // and give the mouse back.
      if (::PtInRect(&client, POINT{x, y})) {
        const int next = pressedState(flags);
        if (next != state) {
          state = next;
          followPointer();
          Invalidate(FALSE);
        }
      } else {
        state = 0;
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        Invalidate(FALSE);
      }
    }
  }
  // The bar handles tips and clicks through its hit test.
  if (CWnd* bar = GetParent()) {
    // The bar expects its own coordinates: point 5,5 on a button placed at 40,2 is sent as 45,7.
    POINT p = {x, y};
    ::MapWindowPoints(m_hWnd, bar->m_hWnd, &p, 1);
    bar->SendMessage(message, flags, MAKELPARAM(p.x, p.y));
  }
}

LRESULT CDropButton::OnMouseLeave(WPARAM, LPARAM) {
  // A pressed button follows the pointer through its capture instead.
  if (state == 2 && ::GetCapture() != m_hWnd) {
    state = 0;
    Invalidate(FALSE);
  }
  return 0;
}

void CDropButton::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  // The default for each state: a missing focus, down or disabled picture falls back to the up
  // picture.
  CBitmap* picture = &upBitmap;
  if (state == 2 && focusBitmap.GetSafeHandle()) picture = &focusBitmap;
  if (state == 1 && downBitmap.GetSafeHandle()) picture = &downBitmap;
  if (state == 3 && disabledBitmap.GetSafeHandle()) picture = &disabledBitmap;
  HBITMAP bits = static_cast<HBITMAP>(picture->GetSafeHandle());
  HPALETTE oldPalette = SelectProgramPalette(dc);
  RECT client;
  GetClientRect(&client);
  if (!onBackground) {
    if (bits) {
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, bits);
      ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
    }
  } else {
    // Composed off the screen, so the button never flickers over the desktop.
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP canvas = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    // The background must be painted before the picture, as the picture's transparent parts let it
    // show through.
    PaintBehind(m_hWnd, memory, client);
    if (bits) DrawTransparent(memory, 0, 0, bits);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
  }
  // A null palette means none was selected, so there is nothing to put back.
  if (oldPalette) ::SelectPalette(dc, oldPalette, FALSE);
  ::EndPaint(m_hWnd, &paint);
}

void CDropButton::OnEnable(BOOL enable) {
  // Either change also ends a press or highlight: an enabled button starts at up, whatever it
  // showed before.
  state = enable ? 0 : 3;
  Invalidate(FALSE);
}

void CDropButton::OnDropStack(CImageGroup*) {
  // The stack isn't passed along; the command gets just its id. SendMessage returns after the
  // command has run.
  if (CWnd* main = DropCommandWindow()) main->SendMessage(WM_COMMAND, static_cast<WPARAM>(commandId), 0);
}

void CDropButton::OnClick(UINT, int, int) {
  // A button on the desktop background sends its command straight to the main window, one on a bar
  // to that bar.
  CWnd* to = onBackground ? DropCommandWindow() : GetParent();
  if (to) to->SendMessage(WM_COMMAND, static_cast<WPARAM>(commandId), 0);
}

BEGIN_MESSAGE_MAP(CDropButton, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_ENABLE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()
