/*
 * Shows panes of text in a Windows status bar control. SetIndicators builds the pane list,
 * layoutPanes turns the pane widths into part edges, and showText sends one pane's text and
 * drawing flags. The list holds the state and the control only mirrors it, so a layout sends the
 * texts again.
 */
#include "StatusBar.h"

#include <algorithm>

#include "WinApp.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  return CreateBar(0, STATUSCLASSNAMEA, style, SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                   parent, id);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  panes.clear();
  HDC dc = ::GetDC(m_hWnd);
  // Widths are only right when measured in the control's own font; the previous font goes back
  // before the context is released.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  BOOL ok = TRUE;
  for (int i = 0; i < count; ++i) {
    Pane pane = {ids[i], SBPS_NORMAL, 0, CString()};
    if (ids[i] == ID_SEPARATOR) {
      pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
    } else {
      CString text;
      // A missing string makes the result FALSE, but its pane is still added, so pane indexes keep
      // matching the ids.
      if (!text.LoadString(ids[i])) ok = FALSE;
      SIZE extent = {};
      ::GetTextExtentPoint32A(dc, text, text.GetLength(), &extent);
      // The string only sizes the pane, whose own text starts out empty.
      pane.width = extent.cx;
    }
    panes.push_back(pane);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  layoutPanes();
  return ok;
}

void CStatusBar::layoutPanes() {
  // The code below needs at least one pane, since it changes the last edge.
  if (!m_hWnd || panes.empty()) return;
  RECT client;
  GetClientRect(&client);
  // Each pane's text sits inside a frame: a few pixels beyond its width.
  constexpr int kPaneMargin = 8;
  int fixed = 0;
  for (const Pane& p : panes)
    if (!(p.style & SBPS_STRETCH)) fixed += p.width + kPaneMargin;
  const int grip = (GetStyle() & SBARS_SIZEGRIP) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int stretch = std::max(0, static_cast<int>(client.right) - fixed - grip);
  std::vector<int> edges;
  int x = 0;
  for (const Pane& p : panes) {
    // With a client width of 400, a 17-pixel grip and panes of stretch, 50 and 30, fixed is 96 and
    // stretch 287, so the edges run 287, 345, 383.
    x += (p.style & SBPS_STRETCH) ? stretch : p.width + kPaneMargin;
    edges.push_back(x);
  }
  // An edge of -1 extends the last part to the control's right border.
  edges.back() = -1;
  SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  // Texts follow the parts they belong to; sending them again also applies changed pane styles.
  for (int i = 0; i < GetCount(); ++i) showText(i);
}

void CStatusBar::showText(int index) {
  const Pane& p = panes[static_cast<size_t>(index)];
  UINT kind = 0;
  if (p.style & SBPS_NOBORDERS) kind |= SBT_NOBORDERS;
  if (p.style & SBPS_POPOUT) kind |= SBT_POPOUT;
  // A disabled pane looks blank but keeps its text, which reappears once SetPaneInfo clears the
  // style.
  const char* text = (p.style & SBPS_DISABLED) ? "" : static_cast<const char*>(p.text);
  // The part index occupies the low byte and the drawing flags the bits above it.
  SendMessage(SB_SETTEXTA, static_cast<WPARAM>(index) | kind, reinterpret_cast<LPARAM>(text));
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  panes[static_cast<size_t>(index)].text = text ? text : "";
  showText(index);
  if (update) UpdateWindow();
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? panes[static_cast<size_t>(index)].text : CString();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  // A bad index throws std::out_of_range here and in SetPaneInfo, unlike GetPaneText, which
  // returns an empty string.
  const Pane& p = panes.at(static_cast<size_t>(index));
  id = p.id;
  style = p.style;
  width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  Pane& p = panes.at(static_cast<size_t>(index));
  p.id = id;
  p.style = style;
  p.width = width;
  layoutPanes();
}

void CStatusBar::GetItemRect(int index, RECT* rect) const {
  ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  // The control's own height for its font: what it takes when it sizes itself.
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  TEXTMETRICA metrics = {};
  ::GetTextMetricsA(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  int borders[3] = {};
  SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  // A font height of 16 and a borders[1] of 2 give 16 + 4 + 6 = 26, unless the scroll bar arrow is
  // taller.
  return CSize(32767, std::max<int>(metrics.tmHeight + 2 * borders[1] + 6, ::GetSystemMetrics(SM_CYVSCROLL)));
}

void CStatusBar::OnSize(UINT type, int cx, int cy) {
  CControlBar::OnSize(type, cx, cy);
  layoutPanes();
}

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()
