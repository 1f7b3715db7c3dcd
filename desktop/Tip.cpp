#include "Tip.h"

#include <algorithm>

#include "KivApp.h"
#include "TransparentDraw.h"

IMPLEMENT_DYNAMIC(CTip, CWnd)

CTip::CTip() { className = AfxRegisterWndClass(CS_SAVEBITS); }

CTip::~CTip() {
  if (m_hWnd) DestroyWindow();
}

BOOL CTip::Create(CWnd* owner) {
  ownerBar = owner;
  // Never the active window: the keyboard stays where the user works.
  return CreateEx(WS_EX_NOACTIVATE, className, "Tip", WS_POPUP, 0, 0, 0, 0, owner ? owner->m_hWnd : nullptr,
                  nullptr);
}

void CTip::Show(const char* newText, int x, int y) {
  if (!m_hWnd) return;
  Hide();
  if (!newText || !*newText) return;
  text = newText;
  RECT barArea = {0, 0, 0, 0};
  if (ownerBar && ownerBar->m_hWnd) ownerBar->GetClientRect(&barArea);
  // The screen x against the bar's own width, as the bars have always placed it.
  bool tailRight = x + 155 >= barArea.right;
  // But never off the screen: near the screen's left edge (a frame there,
  // and the narrow command bar always asks for the tail at the right) the
  // balloon turns to point from the left; past any edge it is pushed back.
  const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int screenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int screenRight = screenLeft + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenBottom = screenTop + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (tailRight && x - 133 < screenLeft) tailRight = false;
  int left = tailRight ? x - 133 : x - 10;
  int top = y - kBalloonHeight;
  left = std::max(screenLeft, std::min(left, screenRight - kBalloonWidth));
  top = std::max(screenTop, std::min(top, screenBottom - kBalloonHeight));
  const char* name = MAKEINTRESOURCEA(tailRight ? kBalloonTailRight : kBalloonTailLeft);
  HINSTANCE module = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_BITMAP));
  balloon.Attach(::LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  // The see-through corners as a region: without a window manager that
  // composes, the mask alone would leave them as stale screen.
  HRGN shape = PictureRegion(static_cast<HBITMAP>(balloon.GetSafeHandle()));
  ::SetWindowRgn(m_hWnd, shape, FALSE);
  SetWindowPos(nullptr, left, top, kBalloonWidth, kBalloonHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  Invalidate(FALSE);
  ShowWindow(SW_SHOWNA);
  UpdateWindow();
}

void CTip::Hide() {
  if (!m_hWnd) return;
  const bool shown = IsWindowVisible() != FALSE;
  ShowWindow(SW_HIDE);
  balloon.DeleteObject();
  if (shown && ownerBar && ownerBar->m_hWnd) ownerBar->UpdateWindow();
}

void CTip::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (balloon.GetSafeHandle()) DrawTransparent(dc, 0, 0, static_cast<HBITMAP>(balloon.GetSafeHandle()));
  // A text too long for the box at 12 pixels takes a smaller size rather
  // than losing its last line below the box.
  const RECT box = {9, 7, 155, 55};
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  HFONT font = nullptr;
  RECT measured = box;
  for (int height = 12; height >= kTipSmallestText; --height) {
    if (font) ::DeleteObject(font);
    font = ::CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    HGDIOBJ previous = ::SelectObject(dc, font);
    measured = box;
    ::DrawTextA(dc, text, -1, &measured, format | DT_CALCRECT);
    ::SelectObject(dc, previous);
    if (measured.bottom - measured.top <= box.bottom - box.top) break;
  }
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  RECT area = box;
  area.top += ((box.bottom - box.top) - (measured.bottom - measured.top)) / 2;
  area.bottom = std::max(area.bottom, area.top + static_cast<int>(measured.bottom - measured.top));
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, RGB(0, 0, 0));
  ::DrawTextA(dc, text, -1, &area, format);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::EndPaint(m_hWnd, &paint);
}

BEGIN_MESSAGE_MAP(CTip, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
