/*
 * Shows a named bitmap in a borderless topmost window, centred on the primary screen, until a
 * timer, a mouse click or Hide takes it down. Show loads the picture and its palette, creates the
 * window if none is up and paints it at once; OnPaint draws from those same members whenever the
 * window needs it. Hide frees them and destroys the window, so a later Show builds everything
 * anew.
 */
#include "SplashWnd.h"

#include "KivApp.h"
#include "KivIds.h"

IMPLEMENT_DYNAMIC(CSplashWnd, CWnd)

CSplashWnd::CSplashWnd() : captionId(0) {}

CSplashWnd::~CSplashWnd() { Hide(); }

void CSplashWnd::Show(const char* pictureName, int timeout) {
  // The names match in either case; with another name captionId is 0 and OnPaint draws no caption.
  captionId = lstrcmpiA(pictureName, "TINCORA") == 0     ? IDS_COLOUR_CREDIT
              : lstrcmpiA(pictureName, "OCRSPLASH") == 0 ? IDS_OCR_CREDIT
                                                         : 0;
  picture.DeleteObject();
  picturePalette.DeleteObject();
  CKivApp* app = KivApp();
  HBITMAP loaded = app ? app->LoadBitmapResource(pictureName, &picturePalette) : nullptr;
  if (!loaded) return;
  picture.Attach(loaded);
  BITMAP info = {};
  ::GetObjectA(loaded, sizeof info, &info);
  // A window still up keeps its size and place. A new one takes the bitmap's size: 400 pixels wide
  // on a screen of 1024, it starts at x = 312.
  if (!m_hWnd) {
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - info.bmWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - info.bmHeight) / 2;
    const char* className = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
    if (!CreateEx(WS_EX_TOPMOST, className, "", WS_POPUP, x, y, info.bmWidth, info.bmHeight,
                  app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr, nullptr))
      return;
  }
  // The rectangle is empty because the control, without ACS_CENTER, takes the clip's size when it
  // opens it; only its corner (90, 90) counts.
  if (lstrcmpiA(pictureName, "OCRSPLASH") == 0 &&
      animation.Create(WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, RECT{90, 90, 90, 90}, this, kSplashAnimationId)) {
    if (::SendMessageA(animation.m_hWnd, ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetInstanceHandle()),
                       reinterpret_cast<LPARAM>("OCRAVI")))
      animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
  }
  // Showing without activation leaves the keyboard where it was, and UpdateWindow paints now, even
  // if the caller keeps the message loop waiting.
  ShowWindow(SW_SHOWNOACTIVATE);
  UpdateWindow();
  if (timeout != 0) SetTimer(kSplashTimer, static_cast<UINT>(timeout));
}

void CSplashWnd::Hide() {
  if (m_hWnd) {
    ShowWindow(SW_HIDE);
    // The owner must be looked up while the window still exists; it repaints the uncovered area at
    // once.
    if (CWnd* owner = CWnd::FromHandle(::GetWindow(m_hWnd, GW_OWNER))) owner->UpdateWindow();
    DestroyWindow();
  }
  picture.DeleteObject();
  picturePalette.DeleteObject();
}

void CSplashWnd::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  CKivApp* app = KivApp();
  if (picture.GetSafeHandle()) {
    HPALETTE oldPalette = nullptr;
    if (app && !app->deepColor && picturePalette.GetSafeHandle()) {
      oldPalette = ::SelectPalette(dc, static_cast<HPALETTE>(picturePalette.GetSafeHandle()), FALSE);
      ::RealizePalette(dc);
    }
    BITMAP info = {};
    ::GetObjectA(picture.GetSafeHandle(), sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, picture.GetSafeHandle());
    ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // oldPalette is set only if the picture's palette was selected above, so it also tells whether
    // there is one to put back.
    if (oldPalette) ::SelectPalette(dc, oldPalette, FALSE);
  }
  if (captionId) {
    CString caption;
    caption.LoadString(captionId);
    HFONT font = ::CreateFontA(12, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    RECT area;
    GetClientRect(&area);
    ::InflateRect(&area, -12, -8);
    // The caption takes the lowest 30 pixels of the inset area: in a client 300 high, from 262 to
    // 292.
    area.top = area.bottom - 30;
    ::SetBkMode(dc, TRANSPARENT);
    // White four times around, then black: black text outlined in white.
    const POINT outline[] = {{0, 0}, {-2, 0}, {-2, -2}, {0, -2}};
    ::SetTextColor(dc, RGB(255, 255, 255));
    for (const POINT& at : outline) {
      RECT r = area;
      ::OffsetRect(&r, at.x, at.y);
      ::DrawTextA(dc, caption, -1, &r, DT_RIGHT | DT_NOPREFIX);
    }
    ::SetTextColor(dc, RGB(0, 0, 0));
    // One pixel up and left is the middle of the four white copies, so white shows on all sides.
    RECT r = area;
    ::OffsetRect(&r, -1, -1);
    ::DrawTextA(dc, caption, -1, &r, DT_RIGHT | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
  }
  ::EndPaint(m_hWnd, &paint);
}

void CSplashWnd::OnTimer(UINT_PTR id) {
  if (id == kSplashTimer) {
    // Destroying the window ends its timer too, so it fires once.
    Hide();
    return;
  }
  CWnd::OnTimer(id);
}

void CSplashWnd::OnButtonDown(UINT, CPoint) { Hide(); }

void CSplashWnd::OnPaletteChanged(CWnd* wnd) {
  CWnd::OnPaletteChanged(wnd);
  // The window's own RealizePalette can send this message as well; repainting for that would start
  // a loop.
  if (wnd != this) Invalidate(TRUE);
}

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  CLASSLIB_MOUSE(WM_LBUTTONDOWN, OnButtonDown)
  CLASSLIB_MOUSE(WM_RBUTTONDOWN, OnButtonDown)
  ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()
