/*
 * Runs the hover tips of a bar as a small state machine driven by mouse moves and three timers, of
 * which at most one runs. A first rest of 500 ms on a target shows its tip, then a 100 ms watch
 * notices when the mouse leaves it. After that comes a grace of 500 ms in which another target
 * shows its tip at once, before the bar falls back to idle. Button messages go to the target under
 * the mouse, or to the base class where there is none.
 */
#include "TipBar.h"

#include "BarBackground.h"
#include "DocView.h"
#include "KivIds.h"

CTipBar::CTipBar() : created(0), hoverState(-2), hoverRecord(nullptr) {}

BOOL CTipBar::Create(CWnd* parent, DWORD style, UINT id) {
  const char* className =
      AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
  if (!CreateBar(0, className, style | WS_CLIPSIBLINGS, 0, parent, id)) return FALSE;
  if (!tip.Create(this)) return FALSE;
  created = 1;
  return TRUE;
}

void CTipBar::killHoverTimers() {
  for (UINT_PTR timer : {kTipDelayTimer, kTipWatchTimer, kTipGraceTimer}) KillTimer(timer);
}

// Starting a running timer again restarts its interval, so while idle each move over a target puts
// the tip off by another 500 ms.
void CTipBar::SetHoverTimer(UINT_PTR id) {
  killHoverTimers();
  if (id == kTipDelayTimer) SetTimer(id, 500);
  if (id == kTipWatchTimer) SetTimer(id, 100);
  if (id == kTipGraceTimer) SetTimer(id, 500);
}

CWnd* CTipBar::tipOwner() const {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // A bar without an owner window, such as a child bar, uses its parent.
  if (!owner) owner = ::GetParent(m_hWnd);
  return CWnd::FromHandle(owner);
}

bool CTipBar::ownerActive() const {
  CWnd* owner = tipOwner();
  return owner && ::GetActiveWindow() == owner->m_hWnd;
}

void CTipBar::idleStatus() {
  CWnd* owner = tipOwner();
  if (auto* frame = dynamic_cast<CFrameWnd*>(owner)) frame->SetMessageText(IDS_IDLE_MESSAGE);
}

void CTipBar::showTipOf(const CTipRecord* record) {
  // The record's rect is in the bar's client coordinates: left 40, right 100 and top 20 give the
  // point (70, 30), then moved to the screen.
  POINT at = {(record->rect.left + record->rect.right) / 2, record->rect.top + 10};
  ClientToScreen(&at);
  tip.Show(record->tipText, at.x, at.y);
}

void CTipBar::showAtOnce(CTipRecord* record) {
  idleStatus();
  tip.Hide();
  // The bar and its children are redrawn before the new balloon covers part of them.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  showTipOf(record);
  hoverState = 0;
  hoverRecord = record;
  SetHoverTimer(kTipWatchTimer);
}

void CTipBar::OnMouseMove(UINT flags, CPoint point) {
  CControlBar::OnMouseMove(flags, point);
  if (!ownerActive()) return;
  POINT screen = point;
  ClientToScreen(&screen);
  CTipRecord* record = TipTargetAt(screen.x, screen.y);
  if (record) {
    if (hoverState == -2) {
      SetHoverTimer(kTipDelayTimer);
    } else if (record == hoverRecord) {
      SetHoverTimer(kTipWatchTimer);
    } else {
      // Reached from a shown tip of another target, and in the grace time, when hoverRecord is
      // null and so differs from the record found.
      showAtOnce(record);
    }
    return;
  }
  // In state -2 a pending delay timer is left alone; its tick finds no target and stops it.
  if (hoverState == 0) {
    idleStatus();
    tip.Hide();
    hoverState = -1;
    hoverRecord = nullptr;
    SetHoverTimer(kTipGraceTimer);
  }
}

void CTipBar::OnTimer(UINT_PTR id) {
  CControlBar::OnTimer(id);
  if (id != kTipDelayTimer && id != kTipWatchTimer && id != kTipGraceTimer) return;
  // Tips belong to an active owner; once it loses activation, the next tick drops everything back
  // to idle.
  if (!ownerActive()) {
    idleStatus();
    tip.Hide();
    hoverState = -2;
    hoverRecord = nullptr;
    killHoverTimers();
    return;
  }
  // The mouse may have left the bar, which then gets no more moves, so the position is asked for
  // here.
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  CTipRecord* record = TipTargetAt(cursor.x, cursor.y);
  if (id == kTipDelayTimer) {
    if (record) {
      showAtOnce(record);
    } else {
      killHoverTimers();
    }
  } else if (id == kTipWatchTimer) {
    if (record != hoverRecord) {
      idleStatus();
      tip.Hide();
      hoverState = -1;
      hoverRecord = nullptr;
      SetHoverTimer(kTipGraceTimer);
    }
  } else {
    hoverState = -2;
    hoverRecord = nullptr;
    killHoverTimers();
  }
}

// Lookup and call both use screen coordinates, while the mouse messages bring client ones.
bool CTipBar::callTarget(void (CDropTarget::*call)(UINT, int, int), UINT flags, CPoint point) {
  POINT screen = point;
  ClientToScreen(&screen);
  CDropTarget* target = HitTest(screen.x, screen.y);
  if (!target) return false;
  (target->*call)(flags, screen.x, screen.y);
  return true;
}

void CTipBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!callTarget(&CDropTarget::OnDoubleClick, flags, point)) CControlBar::OnLButtonDblClk(flags, point);
}

void CTipBar::OnLButtonUp(UINT flags, CPoint point) {
  if (!callTarget(&CDropTarget::OnClick, flags, point)) CControlBar::OnLButtonUp(flags, point);
}

void CTipBar::OnRButtonUp(UINT flags, CPoint point) {
  if (!callTarget(&CDropTarget::OnRightClick, flags, point)) CControlBar::OnRButtonUp(flags, point);
}

BOOL CTipBar::OnEraseBkgnd(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  PaintBehind(m_hWnd, dc->GetSafeHdc(), client);
  return TRUE;
}

void CTipBar::OnMove(int x, int y) {
  CControlBar::OnMove(x, y);
  // The background depends on where the bar lies, so a move makes the pixels carried along wrong.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BEGIN_MESSAGE_MAP(CTipBar, CControlBar)
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_WM_ERASEBKGND()
  ON_WM_MOVE()
END_MESSAGE_MAP()
