/*
 * Shows a number as a row of digit cells and rolls them by timer. A click goes to StartChange,
 * which tests the limits, updates targetValue, gives the cell a step and starts the timer. OnTimer
 * then advances the cells; once they all rest, it passes carries to the left, repeats the step of
 * a held button, or settles and hands the value to the scan windows and the job. SetValue skips
 * the roll and ends one that is under way.
 */
#include "Counter.h"

#include <cstdio>

#include "Dc.h"
#include "JobList.h"
#include "ScanWindowLinks.h"

// Both are static, so all counters share one capture flag and one highlighted cell.
BOOL CCounter::mouseCaptured = FALSE;
int CCounter::lastHighlighted = -1;

BEGIN_MESSAGE_MAP(CCounter, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CCounter::CCounter(HINSTANCE module, UINT cursorId, UINT bitmapId, CWnd* parent, int cells,
                   int maximumValue)
    : settled(TRUE),
      timerId(0),
      tickCount(0),
      cellCount(cells > 0 ? cells : 1),
      maximum(maximumValue),
      finished(FALSE),
      leftHeld(FALSE),
      rightHeld(FALSE),
      hotCell(-1),
      targetValue(-1) {
  HCURSOR cursor = ::LoadCursorA(module, MAKEINTRESOURCEA(cursorId));
  const char* className = AfxRegisterWndClass(CS_OWNDC | CS_HREDRAW | CS_VREDRAW, cursor);
  RECT area = {0, 0, 0, 0};
  if (parent) parent->GetClientRect(&area);
  if (className) Create(className, "Counter Wnd", WS_CHILD | WS_VISIBLE, area, parent, COUNTER_ID);
  strip.Attach(::LoadBitmapA(module, MAKEINTRESOURCEA(bitmapId)));
  BITMAP info = {};
  if (strip.m_hObject) strip.GetBitmap(&info);
  const int width = area.right - area.left;
  // Rounded up so that the cells cover the whole width, with the last one cut to fit: a width of
  // 130 and 4 cells give 33, 33, 33 and 31.
  const int cellWidth = (width + cellCount - 1) / cellCount;
  for (int c = 0; c < cellCount; ++c) {
    RECT r = {area.left + c * cellWidth, area.top, area.left + (c + 1) * cellWidth, area.bottom};
    if (c == cellCount - 1) r.right = area.right;
    cellRects.push_back(r);
    components.Add(new CCounterComponent(this, r, info.bmWidth, info.bmHeight));
  }
}

CCounter::~CCounter() {
  // The timer goes first, since OnTimer would use the components deleted next. The array holds
  // plain pointers and does not delete them itself.
  if (timerId && m_hWnd) KillTimer(COUNTER_TIMER);
  for (int c = 0; c < components.GetSize(); ++c) delete components[c];
  components.RemoveAll();
  if (m_hWnd) DestroyWindow();
}

CCounterComponent* CCounter::component(int cell) const {
  return static_cast<CCounterComponent*>(components[cell]);
}

int CCounter::CurrentValue() const {
  int value = 0;
  for (int c = 0; c < cellCount; ++c) {
    if (!component(c)->Idle()) return c == 0 ? -1 : value;
    value = value * 10 + component(c)->digit;
  }
  return value;
}

int CCounter::CellDigit(int cell) const { return component(cell)->digit; }

int CCounter::CellPicture(int cell) const {
  const CCounterComponent* k = component(cell);
  return k->cellHeight ? k->sourceY / k->cellHeight : 0;
}

int CCounter::cellAt(CPoint point) const {
  for (int c = 0; c < cellCount; ++c)
    if (::PtInRect(&cellRects[c], point)) return c;
  return -1;
}

// The decimal weight of a cell, counted from the right: cell 1 of 4 gives 100.
int CCounter::place(int cell) const {
  int p = 1;
  for (int k = cell + 1; k < cellCount; ++k) p *= 10;
  return p;
}

// The limit is tested on the value the cells roll to, so quick clicks
// cannot pass the maximum, and never below 1: a resolution of 0 would
// break every later division by it.
BOOL CCounter::mayChange(int cell, BOOL up) const {
  // Pending steps count here: with a maximum of 1200 and a target of 1150, a step up in the
  // hundreds would give 1250 and is refused, even if the cells still show less.
  const int from = targetValue >= 0 ? targetValue : CurrentValue();
  if (from < 0) return FALSE;
  return up ? from + place(cell) <= maximum : from - place(cell) >= 1;
}

void CCounter::StartChange(int cell, BOOL up) {
  // A click outside the cells arrives here as cell -1.
  if (cell < 0 || cell >= cellCount || !mayChange(cell, up)) return;
  if (targetValue < 0) targetValue = CurrentValue();
  targetValue += up ? place(cell) : -place(cell);
  component(cell)->Start(up);
  // Setting the timer again under the same id replaces it, so a new click brings a faster roll
  // back to 50 ms.
  timerId = SetTimer(COUNTER_TIMER, 50);
  tickCount = 0;
  settled = FALSE;
}

void CCounter::SetValue(int value) {
  if (scanWindowLinks.dialog) {
    if (scanWindowLinks.basic) scanWindowLinks.basic->ShowResolution(value);
    if (currentSettings) currentSettings->resolution = static_cast<uint16_t>(value);
  }
  char text[16];
  // Padded to four digits so that the characters match the cells from the left: 300 becomes 0300.
  std::snprintf(text, sizeof text, "%04d", value);
  for (int c = 0; c < cellCount && text[c]; ++c)
    if (text[c] >= '0' && text[c] <= '9') component(c)->SetDigit(text[c] - '0');
  // A value set from outside ends a roll that is under way: the roll would
  // otherwise go on from the new digits and settle on another value.
  if (timerId && m_hWnd) KillTimer(COUNTER_TIMER);
  timerId = 0;
  dropHeldButtons();
  settled = TRUE;
  targetValue = value;
  if (m_hWnd) Invalidate(FALSE);
}

void CCounter::ShowPercent(int percent) {
  // With four cells the divisor starts at 100, so 75 percent shows as 0, 7, 5 and the percent
  // sign. The loops move just the pictures; the digits, and with them CurrentValue, keep the
  // resolution.
  int divisor = 1;
  for (int c = 0; c < cellCount - 2; ++c) divisor *= 10;
  for (int c = 0; c < cellCount - 1; ++c) {
    CCounterComponent* k = component(c);
    k->sourceY = (percent / divisor % 10) * k->cellHeight;
    divisor /= 10;
  }
  CCounterComponent* last = component(cellCount - 1);
  last->sourceY = 11 * last->cellHeight;
  if (m_hWnd) Invalidate(FALSE);
}

// Called when all cells rest, so CurrentValue reads the complete number. The value is handed on
// before the preview and the dialog are told to refresh.
void CCounter::applySettledValue() {
  const int value = CurrentValue();
  if (scanWindowLinks.basic) {
    scanWindowLinks.basic->ShowResolution(value);
  } else if (currentSettings) {
    currentSettings->resolution = static_cast<uint16_t>(value);
  }
  if (scanWindowLinks.preview) scanWindowLinks.preview->ResolutionSettled();
  if (scanWindowLinks.dialog) scanWindowLinks.dialog->UpdateScanInfo();
}

void CCounter::OnTimer(UINT_PTR id) {
  if (id != COUNTER_TIMER) {
    Default();
    return;
  }
  ++tickCount;
  BOOL allIdle = TRUE;
  for (int c = 0; c < cellCount; ++c) {
    InvalidateRect(&cellRects[c], FALSE);
    component(c)->Step();
    if (!component(c)->Idle()) allIdle = FALSE;
  }
  if (allIdle) {
    BOOL propagated = FALSE;
    // A carry starts its left neighbour, which may produce the next carry when it comes to rest.
    // From 0199, a step up in the last cell gives 0190, then 0100, then 0200.
    for (int c = cellCount - 1; c >= 1; --c) {
      CCounterComponent* k = component(c);
      if (k->carry == 1) {
        component(c - 1)->Start(TRUE);
        // A borrow is not passed to a leading cell at 0, which would roll round to 9.
        propagated = TRUE;
      } else if (k->carry == -1 && !(c == 1 && component(0)->digit == 0)) {
        component(c - 1)->Start(FALSE);
        propagated = TRUE;
      }
      k->carry = 0;
    }
    if (!propagated) {
      // Repeats wait until the carries are done. At the limit a held button starts nothing and the
      // timer keeps running, so the value settles on the first tick after the release.
      if (leftHeld) {
        if (mayChange(hotCell, TRUE)) StartChange(hotCell, TRUE);
      } else if (rightHeld) {
        if (mayChange(hotCell, FALSE)) StartChange(hotCell, FALSE);
      } else {
        KillTimer(COUNTER_TIMER);
        timerId = 0;
        finished = TRUE;
        targetValue = CurrentValue();
        applySettledValue();
        settled = TRUE;
      }
    }
  } else {
    finished = FALSE;
  }
  // A roll that goes on past its fifth tick, for example through a carry, continues at 25 ms.
  // timerId is 0 when the roll has just settled, and the timer must then stay off.
  if (tickCount == 5 && timerId) timerId = SetTimer(COUNTER_TIMER, 25);
}

void CCounter::OnLButtonDown(UINT, CPoint point) {
  leftHeld = TRUE;
  hotCell = cellAt(point);
  StartChange(hotCell, TRUE);
}

void CCounter::OnRButtonDown(UINT, CPoint point) {
  rightHeld = TRUE;
  hotCell = cellAt(point);
  StartChange(hotCell, FALSE);
}

void CCounter::OnMButtonDown(UINT, CPoint) { SetValue(300); }

void CCounter::dropHeldButtons() {
  leftHeld = FALSE;
  rightHeld = FALSE;
}

// Leaving the counter releases the capture, and a window that takes the
// capture gets the button-up: either way the held button counts as released.
void CCounter::OnCaptureChanged(CWnd* gainer) {
  // Capture passing to this same window is no loss.
  if (gainer && gainer->m_hWnd == m_hWnd) return;
  mouseCaptured = FALSE;
  dropHeldButtons();
}
// Clears the flag and nothing more; the running timer finishes the roll and applies the value.
void CCounter::OnLButtonUp(UINT, CPoint) { leftHeld = FALSE; }
void CCounter::OnRButtonUp(UINT, CPoint) { rightHeld = FALSE; }

void CCounter::OnMouseMove(UINT, CPoint point) {
  RECT client;
  GetClientRect(&client);
  // The capture is taken on the first move so that moves outside the window still arrive and can
  // end the highlight.
  if (!mouseCaptured) {
    SetCapture();
    mouseCaptured = TRUE;
  } else if (!::PtInRect(&client, point)) {
    ::ReleaseCapture();
    mouseCaptured = FALSE;
    dropHeldButtons();
    if (lastHighlighted >= 0 && lastHighlighted < cellCount) InvalidateRect(&cellRects[lastHighlighted], FALSE);
    lastHighlighted = -1;
    // Cleared before the invalidated cell is painted, or OnPaint could invert it again.
    hotCell = -1;
    return;
  }
  const int cell = cellAt(point);
  if (cell == lastHighlighted) return;
  CClientDC dc(this);
  if (lastHighlighted >= 0 && lastHighlighted < cellCount) drawCell(&dc, lastHighlighted, FALSE);
  if (cell >= 0) drawCell(&dc, cell, TRUE);
  lastHighlighted = cell;
  // OnTimer repeats on hotCell, so a held button goes on with the cell now under the cursor.
  hotCell = cell;
}

void CCounter::drawCell(CDC* dc, int cell, BOOL inverted) {
  const CCounterComponent* k = component(cell);
  const RECT& r = cellRects[cell];
  CDC memory;
  if (!strip.m_hObject || !memory.CreateCompatibleDC(dc)) return;
  HGDIOBJ old = memory.SelectObject(strip.m_hObject);
  dc->StretchBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, k->sourceX, k->sourceY,
                 k->stripWidth, k->cellHeight, SRCCOPY);
  // The highlight is an inversion of the freshly drawn cell, so drawing it again without this step
  // removes it.
  if (inverted) dc->PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
  memory.SelectObject(old);
}

void CCounter::OnPaint() {
  CPaintDC dc(this);
  for (int c = 0; c < cellCount; ++c) drawCell(&dc, c, FALSE);
  // While cells roll, finished is FALSE and the highlight is left out.
  if (finished && hotCell >= 0 && hotCell < cellCount) drawCell(&dc, hotCell, TRUE);
}
