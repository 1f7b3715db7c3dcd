/*
 * Paints the About window by measuring its text first and then drawing it over the background with
 * a font that lives for one paint.
 */
#include "AboutDlg.h"

#include <cstdio>

#include "WinApp.h"

BEGIN_MESSAGE_MAP(CAboutDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : ToolWindow(IDD_ABOUT, parent, Panel{}) {}

void CAboutDlg::AboutText(char* out, size_t size) {
  char version[64] = "";
  ::LoadStringA(AfxGetResourceHandle(), IDS_MODULE_VERSION, version, sizeof version);
  std::snprintf(out, size, "Lintra TWAIN Module\n32-bit\n\nVersion:%s", version);
}

// The text twice, a dark shadow and over it the light face 2 pixels up and
// left, centred in the client area.
void CAboutDlg::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  CFont font;
  font.CreateFont(20, 0, 0, 0, 700, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, 48, "Courier New");
  CFont* oldFont = dc.SelectObject(&font);
  char text[128];
  AboutText(text, sizeof text);
  dc.SetBkMode(TRANSPARENT);
  RECT client;
  GetClientRect(&client);
  RECT measured = client;
  // DT_CALCRECT draws nothing and returns the text height: 80 in a client 200 high gives a top of
  // 60 and a bottom of 140.
  const int height = dc.DrawText(text, -1, &measured, DT_CENTER | DT_CALCRECT);
  RECT r = client;
  r.top = (client.bottom - height) / 2;
  r.bottom = r.top + height;
  dc.SetTextColor(0x242424);
  dc.DrawText(text, -1, &r, DT_CENTER);
  r.top -= 2;
  r.bottom -= 2;
  r.right -= 2;
  // COLORREF keeps red in the lowest byte, so this is yellow.
  dc.SetTextColor(0x00FFFF);
  dc.DrawText(text, -1, &r, DT_CENTER);
  // The old font goes back before font is destroyed, as a font must not be deleted while selected.
  dc.SelectObject(oldFont);
}

void CAboutDlg::OnRButtonUp(UINT, CPoint) { Default(); }
