/*
 * Runs a bar with three tabs of program links, two scroll arrows and a recycle button. The profile
 * supplies both the links and the tab last shown. currentTab picks the folder and firstVisible the
 * link in its first slot; drawing, scrolling and hit testing all work from this pair. Drawing
 * stores each link's rectangle, which the hover highlight later fills, so a link has to be drawn
 * before it can be highlighted. A reload destroys the links, so it also resets the hover target.
 */
#include "ApplicationBar.h"

#include "AppLink.h"
#include "KivApp.h"
#include "KivIds.h"

CApplicationBar::CApplicationBar()
    : folders{nullptr, nullptr, nullptr}, hoverTarget(nullptr), currentTab(0), firstVisible(0) {
  CKivApp* app = KivApp();
  const int tab = app ? static_cast<int>(app->GetProfileInt("MainFrame", "DropTab", 0)) : 0;
  // Only one of the three tabs can be shown.
  currentTab = tab >= 0 && tab <= 2 ? tab : 0;
}

CApplicationBar::~CApplicationBar() {
  // The window goes first, while the folders that its painting may read still exist.
  if (m_hWnd) DestroyWindow();
  for (CFolder*& folder : folders) {
    delete folder;
    folder = nullptr;
  }
}

BOOL CApplicationBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!CTipBar::Create(parent, style, id)) return FALSE;
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  if (!tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 0, 0}, this, kAppBarTabsId)) return FALSE;
  tabs.SetFont(static_cast<HFONT>(font.GetSafeHandle()));
  // The folders are created here, so this has to come before the tabs take their names from them.
  ReloadLinks();
  for (int i = 0; i < 3; ++i) tabs.InsertItem(i, folders[i]->GetName());
  tabs.SetCurSel(currentTab);
  const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  if (!scrollLeft.Create(buttonStyle, this, ID_SCROLL_LEFT, 0, 0)) return FALSE;
  scrollLeft.SetBitmaps("LEFTU", "LEFTD", "LEFTF", "LEFTX");
  if (!scrollRight.Create(buttonStyle, this, ID_SCROLL_RIGHT, 0, 0)) return FALSE;
  scrollRight.SetBitmaps("RIGHTU", "RIGHTD", "RIGHTF", "RIGHTX");
  if (!recycleButton.Create(buttonStyle, this, ID_RECYCLE_BIN, 1, 1)) return FALSE;
  recycleButton.SetBitmaps("GARBAGU", "GARBAGD", "GARBAGF", nullptr);
  return TRUE;
}

void CApplicationBar::ReloadLinks() {
  for (int i = 0; i < 3; ++i) {
    if (!folders[i]) folders[i] = new CFolder(i + 1);
    folders[i]->ClearLinks();
  }
  // Both may point into links that have just been deleted, so they are reset before anything is
  // loaded.
  hoverTarget = nullptr;
  hoverRecord = nullptr;
  for (CFolder* folder : folders) folder->LoadLinks();
}

LRESULT CApplicationBar::OnReloadLinks(WPARAM, LPARAM) {
  ReloadLinks();
  if (tabs.m_hWnd) tabs.Invalidate();
  return 0;
}

void CApplicationBar::RefreshRecycleButton() {
  if (!recycleButton.m_hWnd) return;
  recycleButton.UpdateBitmaps();
  recycleButton.Invalidate(FALSE);
}

// GetCurSel can give -1 when no tab is selected; the first folder is used then, so the index stays
// within the array.
CFolder* CApplicationBar::CurrentFolder() const { return folders[currentTab >= 0 && currentTab <= 2 ? currentTab : 0]; }

CSize CApplicationBar::CalcFixedLayout(BOOL stretch, BOOL) {
  RECT r = {0, 0, 0, 0};
  if (tabs.m_hWnd) tabs.GetWindowRect(&r);
  return CSize(stretch ? 32767 : (r.right - r.left) + 200, (r.bottom - r.top) + 20);
}

void CApplicationBar::OnSize(UINT type, int cx, int cy) {
  CTipBar::OnSize(type, cx, cy);
  if (!created || (type != SIZE_RESTORED && type != SIZE_MAXIMIZED)) return;
  RECT bin = {};
  recycleButton.GetWindowRect(&bin);
  const int bw = bin.right - bin.left, bh = bin.bottom - bin.top;
  // With a width of 600 and a button 40 wide, the button starts at 550 and the tabs, from 10, may
  // reach 540, which leaves a gap of 10.
  recycleButton.MoveTo(cx - bw - 10, cy - bh - 10);
  tabs.SetMaxWidth(cx - bw - 30);
  tabs.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  scrollLeft.MoveTo(18, 36);
  scrollRight.MoveTo(kSlotStep * tabs.slotCount + 51, 36);
}

void CApplicationBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  scrollLeft.UpdateFrom(this, target, disableIfNoHandler);
  scrollRight.UpdateFrom(this, target, disableIfNoHandler);
  UpdateDialogControls(target, disableIfNoHandler);
}

void CApplicationBar::DrawLinks() {
  if (!tabs.m_hWnd) return;
  HDC dc = ::GetDC(tabs.m_hWnd);
  // Mapping the tab control's origin gives its client offset within the bar; Draw paints in the
  // tab control's coordinates but records each link's rectangle in the bar's.
  POINT offset = {0, 0};
  ::MapWindowPoints(tabs.m_hWnd, m_hWnd, &offset, 1);
  CurrentFolder()->Draw(dc, SlotRect(0), kSlotStep, offset.x, offset.y, firstVisible, tabs.slotCount);
  ::ReleaseDC(tabs.m_hWnd, dc);
  // The arrows lie over the tab control.
  for (CDropButton* arrow : {&scrollLeft, &scrollRight})
    if (arrow->m_hWnd) arrow->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CApplicationBar::OnTabChange(NMHDR*, LRESULT* result) {
  currentTab = tabs.GetCurSel();
  KivApp()->WriteProfileInt("MainFrame", "DropTab", currentTab);
  // The scroll position belongs to the tab that was left; the new folder may have fewer links.
  firstVisible = 0;
  tabs.Invalidate();
  *result = 0;
}

void CApplicationBar::OnScrollLeft() {
  if (firstVisible < 1) return;
  --firstVisible;
  tabs.Invalidate();
}

void CApplicationBar::OnScrollRight() {
  // The last link stops the scrolling: with 12 links and 5 slots firstVisible reaches 7, as 7 + 5
  // is 12. OnUpdateScrollRight disables the arrow at the same limit.
  if (firstVisible + tabs.slotCount >= CurrentFolder()->GetLinkCount()) return;
  ++firstVisible;
  tabs.Invalidate();
}

void CApplicationBar::OnUpdateScrollLeft(CCmdUI* ui) { ui->Enable(firstVisible >= 1); }

void CApplicationBar::OnUpdateScrollRight(CCmdUI* ui) {
  ui->Enable(firstVisible + tabs.slotCount < CurrentFolder()->GetLinkCount());
}

// Takes a point in screen coordinates. The arrows are tested before the tab control because they
// lie over it, and the test of its area would otherwise claim the point.
CDropTarget* CApplicationBar::HitTest(int x, int y) {
  if (!m_hWnd || !IsWindowVisible()) return nullptr;
  POINT p = {x, y};
  ScreenToClient(&p);
  if (recycleButton.IsWindowVisible() && ::PtInRect(&recycleButton.rect, p)) return &recycleButton;
  if (::PtInRect(&scrollLeft.rect, p)) return &scrollLeft;
  if (::PtInRect(&scrollRight.rect, p)) return &scrollRight;
  RECT area;
  tabs.GetWindowRect(&area);
  ScreenToClient(&area);
  if (!::PtInRect(&area, p)) return nullptr;
  const POINT inTabs = {p.x - area.left, p.y - area.top};
  for (int i = 0; i < tabs.slotCount; ++i) {
    RECT slot = SlotRect(i);
    // Slot 1 with firstVisible 2 is link 3; a slot past the last link gives null.
    if (::PtInRect(&slot, inTabs)) return CurrentFolder()->GetLink(firstVisible + i);
  }
  return nullptr;
}

bool CApplicationBar::isLink(const CDropTarget* target) const {
  return target && target != &recycleButton && target != &scrollLeft && target != &scrollRight;
}

void CApplicationBar::paintLinkSlot(CDropTarget* link, bool highlighted) {
  HDC dc = ::GetDC(m_hWnd);
  HBRUSH yellow = ::CreateSolidBrush(RGB(255, 255, 0));
  ::FillRect(dc, &link->rect, highlighted ? yellow : static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  ::DeleteObject(yellow);
  DrawLinkIcon(dc, link, link->rect);
  ::ReleaseDC(m_hWnd, dc);
}

void CApplicationBar::SetHoverTarget(CDropTarget* target) {
  // The arrows take no stacks.
  if (target == &scrollLeft || target == &scrollRight) target = nullptr;
  // Calls with an unchanged target end here, so repeated moves over one link neither repaint it
  // nor show its tip again.
  if (target == hoverTarget) return;
  if (hoverTarget) {
    if (hoverTarget == &recycleButton) {
      recycleButton.state = 0;
      recycleButton.Invalidate(FALSE);
    } else {
      paintLinkSlot(hoverTarget, false);
    }
    tip.Hide();
    // This has to happen before the new target is highlighted, as the full redraw would paint over
    // a highlight already drawn.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    hoverTarget = nullptr;
  }
  if (target) {
    if (target == &recycleButton) {
      recycleButton.state = 1;
      recycleButton.Invalidate(FALSE);
      recycleButton.UpdateWindow();
    } else if (isLink(target)) {
      paintLinkSlot(target, true);
    }
    hoverTarget = target;
  }
  idleStatus();
  if (target) {
    showTipOf(target);
  } else {
    tip.Hide();
  }
}

BEGIN_MESSAGE_MAP(CApplicationBar, CTipBar)
  ON_WM_SIZE()
  ON_NOTIFY(TCN_SELCHANGE, kAppBarTabsId, OnTabChange)
  ON_COMMAND(ID_SCROLL_LEFT, OnScrollLeft)
  ON_COMMAND(ID_SCROLL_RIGHT, OnScrollRight)
  ON_UPDATE_COMMAND_UI(ID_SCROLL_LEFT, OnUpdateScrollLeft)
  ON_UPDATE_COMMAND_UI(ID_SCROLL_RIGHT, OnUpdateScrollRight)
  ON_MESSAGE(WM_KIV_RELOADLINKS, OnReloadLinks)
END_MESSAGE_MAP()
