/*
 * Gives the tool windows their shared creation, painting and focus handling, and finds a free
 * place for them on the screen. CreatePanel sizes the window twice, the second time corrected by
 * the measured client area. The two window-position handlers keep a visible window's place in the
 * stacking order and turn any hiding into a call of OnHidden. PlaceToolWindow stands apart from
 * the class and works on plain rectangles.
 */
#include "ToolWindow.h"

#include <algorithm>
#include <utility>

#include "JobList.h"
#include "ToneCurves.h"

BEGIN_MESSAGE_MAP(ToolWindow, CSkinDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
  ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
END_MESSAGE_MAP()

ToolWindow::ToolWindow(UINT templateId, CWnd* owner, Panel)
    : CSkinDialog(templateId, owner), templateId_(templateId), owner_(owner) {
  // The dialog can place the window before it is shown.
  savedWidth = 312 + 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
  savedHeight = 257 + ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
}

BOOL ToolWindow::CreatePanel() {
  if (!Create(templateId_, owner_)) return FALSE;
  RECT r;
  GetWindowRect(&r);
  MoveWindow(r.left, r.top, savedWidth, savedHeight, FALSE);
  RECT client;
  GetClientRect(&client);
  // Frames differ between systems: make the client area exact.
  savedWidth += 312 - client.right;
  savedHeight += 257 - client.bottom;
  MoveWindow(r.left, r.top, savedWidth, savedHeight, FALSE);
  return TRUE;
}

ToolWindow::~ToolWindow() {
  // The derived panel is already gone here, so hiding set off by this call reaches only the empty
  // OnHidden of this class.
  if (m_hWnd) DestroyWindow();
}

void ToolWindow::InvalidateValues(int) {
  if (m_hWnd) Invalidate(FALSE);
}

void ToolWindow::ResetCurves() { ResetSettingsCurves(currentSettings); }

BOOL ToolWindow::SetGrayMode(BOOL gray) {
  const BOOL changed = grayMode != gray;
  grayMode = gray;
  return changed;
}

LRESULT ToolWindow::OnWindowPosChanging(WPARAM, LPARAM lParam) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
  // SWP_SHOWWINDOW on a window that is already visible is a repeated show; a first show may still
  // change the order.
  if (pos && (pos->flags & SWP_SHOWWINDOW) && (GetStyle() & WS_VISIBLE)) pos->flags |= SWP_NOZORDER;
  return Default();
}

LRESULT ToolWindow::OnWindowPosChanged(WPARAM, LPARAM lParam) {
  // Default handling runs first, so OnHidden is called after it and its result is still returned.
  const LRESULT result = Default();
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (pos && (pos->flags & SWP_HIDEWINDOW)) OnHidden();
  return result;
}

void ToolWindow::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
}

HBRUSH ToolWindow::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  return reinterpret_cast<HBRUSH>(Default());
}

// The window takes the keyboard focus when the mouse comes over it.
void ToolWindow::OnMouseMove(UINT, CPoint) {
  if (::GetFocus() != m_hWnd && !IsChild(CWnd::GetFocus())) SetFocus();
  Default();
}

namespace {

LONG overlapArea(const RECT& r, const RECT& other) {
  RECT common;
  // Rectangles that only touch along an edge do not intersect, so neighbouring windows cost
  // nothing.
  if (!::IntersectRect(&common, &r, &other)) return 0;
  return (common.right - common.left) * (common.bottom - common.top);
}

}  // namespace

POINT PlaceToolWindow(const RECT& work, SIZE size, int column, int row, const std::vector<RECT>& taken,
                      const RECT& avoid) {
  const LONG w = size.cx, h = size.cy;
  // Rows spread over the height while they do not overlap; else whole
  // window steps, a row below the last whole one at the bottom.
  const LONG pitch = std::max<LONG>(h, (work.bottom - work.top - h) / 3);
  const LONG leftEdge = work.left, rightEdge = std::max<LONG>(work.left, work.right - w);
  const LONG lowest = std::max<LONG>(work.top, work.bottom - h);
  // With a work height of 1000 and h = 300 the pitch is 300; row 3 would start at 900 and is held
  // at 700.
  const POINT grid = {column == 0 ? leftEdge : rightEdge, std::min<LONG>(work.top + row * pitch, lowest)};
  // What a place would cover: first of the open tool windows, then of the
  // dialog.
  auto cost = [&](POINT at) {
    const RECT r = {at.x, at.y, at.x + w, at.y + h};
    LONG tools = 0;
    for (const RECT& t : taken) tools += overlapArea(r, t);
    // Pairs compare by their first member, so covering the dialog only decides between places that
    // cover equally much of the tools.
    return std::make_pair(tools, overlapArea(r, avoid));
  };
  // The size test also guards the loops below, which would not end with a step of 0.
  if (cost(grid).first == 0 || w <= 0 || h <= 0) return grid;
  std::vector<LONG> xs;
  const LONG own = column == 0 ? leftEdge : rightEdge, other = column == 0 ? rightEdge : leftEdge;
  const LONG inward = column == 0 ? 1 : -1;
  // For a work area from 0 to 1000, w = 300 and column 0, this gives 0, 700, 300, 400, 600, 100.
  for (LONG step = 0; step * w < work.right - work.left; ++step)
    for (LONG x : {own + inward * step * w, other - inward * step * w})
      if (x >= work.left && x + w <= work.right && std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
  std::vector<LONG> ys;
  for (LONG y = work.top; y + h <= work.bottom; y += h) ys.push_back(y);
  // The bottom place is added unless the whole steps already end there.
  if (std::find(ys.begin(), ys.end(), lowest) == ys.end()) ys.push_back(lowest);
  POINT best = grid;
  auto bestCost = cost(grid);
  for (LONG x : xs)
    for (LONG y : ys) {
      const auto c = cost(POINT{x, y});
      // Strictly less, so the grid place and then the earlier candidate win a tie.
      if (c < bestCost) {
        best = POINT{x, y};
        bestCost = c;
      }
    }
  return best;
}
