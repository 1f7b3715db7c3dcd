#include "BubbleWnd.h"

#include <algorithm>

#include "Dc.h"
#include "WorkArea.h"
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
  // The bubble is the text plus its border; all of it stays in the work
  // area, at least 2 pixels from its top and left edges.
  const int width = size.cx + 4;
  const int height = size.cy + 2;
  // The work area of the display under the point, as the display is now
  // (a task bar keeps its place, and the screen may have changed since the
  // session began).
  const RECT bounds = DisplayWorkArea(::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST));
  int left = x - size.cx / 2;
  int top = y + 6;
  if (left + width > bounds.right) left = bounds.right - width;
  if (top + height > bounds.bottom) top = bounds.bottom - height;
  left = std::max<int>(left, bounds.left + 2);
  top = std::max<int>(top, bounds.top + 2);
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
