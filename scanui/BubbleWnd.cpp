#include "BubbleWnd.h"

#include <algorithm>

#include "Dc.h"
#include "JobList.h"
#include "ScannerSession.h"

namespace {

const COLORREF kBubbleColour = 0x80FFFF;

const char* bubbleClass() {
  static const char* name = nullptr;
  if (!name) {
    static CBrush brush(kBubbleColour);  // lives as long as the class
    name = AfxRegisterWndClass(CS_OWNDC | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), brush);
  }
  return name;
}

// The engine's first interface font; before a scanner session has made it,
// the same font made here.
HFONT bubbleFont() {
  if (sessionFonts[0]) return sessionFonts[0];
  static HFONT own = nullptr;
  if (!own) {
    HDC screen = ::GetDC(nullptr);
    const int height = ::GetDeviceCaps(screen, LOGPIXELSY) * 10 / 72;
    ::ReleaseDC(nullptr, screen);
    own = ::CreateFontA(height, 0, 0, 0, 300, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                        "MS Sans Serif");
  }
  return own;
}

SIZE screenSize() {
  SIZE s = {screenMetrics.horizontalResolution, screenMetrics.verticalResolution};
  if (s.cx <= 0 || s.cy <= 0) {
    HDC screen = ::GetDC(nullptr);
    s.cx = ::GetDeviceCaps(screen, HORZRES);
    s.cy = ::GetDeviceCaps(screen, VERTRES);
    ::ReleaseDC(nullptr, screen);
  }
  return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(BubbleWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BubbleWnd::BubbleWnd(CWnd*) : tipId(0) {
  CreateEx(0, bubbleClass(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 10, 10,
           ::GetDesktopWindow(), reinterpret_cast<HMENU>(0xFFFF));
}

BubbleWnd::~BubbleWnd() {
  if (m_hWnd) DestroyWindow();
}

void BubbleWnd::ShowTip(UINT id, int x, int y) {
  if (id == IDS_TIP_SCAN_MATERIAL && currentSettings && currentSettings->material == 4)
    id = IDS_TIP_TRANSPARENCY_MATERIAL;
  CString loaded;
  if (!loaded.LoadString(id) || !m_hWnd) return;
  tipId = id;
  text = loaded;
  CClientDC dc(this);
  HGDIOBJ old = dc.SelectObject(bubbleFont());
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  // The bubble is the text plus its border; all of it stays on the screen,
  // at least 2 pixels from the top and left edges.
  const int width = size.cx + 4;
  const int height = size.cy + 2;
  const SIZE screen = screenSize();
  int left = x - size.cx / 2;
  int top = y + 6;
  if (left + width > screen.cx) left = screen.cx - width;
  if (top + height > screen.cy) top = screen.cy - height;
  left = std::max(left, 2);
  top = std::max(top, 2);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, left, top, width, height, 0);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void BubbleWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBubbleColour);
  HGDIOBJ old = dc.SelectObject(bubbleFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(1, 1, text);
  dc.SelectObject(old);
}

void DestroyBubble(BubbleWnd*& bubble) {
  delete bubble;
  bubble = nullptr;
}
