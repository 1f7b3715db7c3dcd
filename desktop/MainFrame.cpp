/*
 * Runs the main window: it fits the frame to the background picture, builds the bars and menus,
 * and passes drags, files and scan requests on to the active document. FitToBackground sets the
 * size limits that OnSizing later holds a dragged edge to. A stack drag lives in the application's
 * draggedStack: OnMouseMove follows it, OnLButtonUp drops it, and a lost capture or cancel mode
 * ends it through endDrag. Status progress must go Begin, Draw, End, because the three share the
 * saved pane and the drawing position. Bar settings written by saveBarState are read back in
 * OnCreate and RestoreBarState.
 */
#include "MainFrame.h"

#include <commctrl.h>

#include <algorithm>

#include "DesktopItemWnd.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "TwainSession.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

constexpr DWORD kAddTitleStyle = 0x8000;
constexpr int kNoBackgroundLimit = 32000;

// Gives 0 x 0 when there is no application, no bitmap or no readable one; FitToBackground takes a
// zero width to mean no picture.
SIZE backgroundSize() {
  BITMAP info = {};
  CKivApp* app = KivApp();
  if (app && app->background.GetSafeHandle() && ::GetObjectA(app->background.GetSafeHandle(), sizeof info, &info))
    return SIZE{info.bmWidth, info.bmHeight};
  return SIZE{0, 0};
}

CString loadString(UINT id) {
  CString text;
  if (id) text.LoadString(id);
  return text;
}

constexpr DWORD kCommandBarStyle = 0x50001400;
constexpr DWORD kApplicationBarStyle = 0x50008200;

// Pane 0 takes command prompts and the progress line; pane 1 the image counts.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_IMAGES};

}  // namespace

CMainFrame::CMainFrame()
    : minTrackSize{610, 400},
      maxTrackSize{kNoBackgroundLimit, kNoBackgroundLimit},
      savedPaneInfo{0, 0, 0},
      progressRect{0, 0, 0, 0},
      progressX(0) {}

CMainFrame::~CMainFrame() = default;

// No window exists yet, so FitToBackground is given the creation data to change instead of a
// window to move.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.lpszClass = "KivMainWnd";
  cs.style &= ~static_cast<LONG>(kAddTitleStyle);
  FitToBackground(&cs);
  return CFrameWnd::PreCreateWindow(cs);
}

// With cs it writes position and size into the creation data. With null it moves the existing
// window, for a picture that changes later, and without a window it only updates the two limits.
void CMainFrame::FitToBackground(CREATESTRUCTA* cs) {
  const SIZE picture = backgroundSize();
  const int frameX = ::GetSystemMetrics(SM_CXFRAME), frameY = ::GetSystemMetrics(SM_CYFRAME);
  minTrackSize = SIZE{610, 400};
  // Without a picture the limit is so large that in practice only the work area bounds the frame.
  const SIZE inner = picture.cx > 0 ? picture : SIZE{kNoBackgroundLimit, kNoBackgroundLimit};
  // The limit is for the whole window, so frame, caption and menu are added to the picture. With a
  // frame of 4 and a caption and menu of 19 each, a picture of 800 x 600 allows 808 x 646.
  maxTrackSize = SIZE{inner.cx + 2 * frameX,
                      inner.cy + 2 * frameY + ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYMENU)};
  RECT work = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  // The frame takes the smaller of work area and limit and is centred in what remains. A work area
  // of 1024 x 740 at 0, 0 and a limit of 808 x 646 give left 108 and top 47.
  const int width = std::min<int>(workWidth, maxTrackSize.cx);
  const int height = std::min<int>(workHeight, maxTrackSize.cy);
  const int left = work.left + (workWidth - width) / 2;
  const int top = work.top + (workHeight - height) / 2;
  // Only a picture at least as large as the work area lets the frame be maximised.
  const bool fits = workWidth <= maxTrackSize.cx && workHeight <= maxTrackSize.cy;
  if (cs) {
    cs->x = left;
    cs->y = top;
    cs->cx = width;
    cs->cy = height;
    if (!fits) {
      cs->style &= ~static_cast<LONG>(WS_MAXIMIZEBOX | WS_MAXIMIZE);
      CKivApp* app = KivApp();
      // A program started maximised would be shown that way in spite of the styles removed above,
      // so the show command is lowered too.
      if (app && app->m_nCmdShow == SW_SHOWMAXIMIZED) app->m_nCmdShow = SW_SHOWNORMAL;
    }
    return;
  }
  if (!m_hWnd) return;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  ::GetWindowPlacement(m_hWnd, &placement);
  // A maximised or minimised window is restored here, otherwise the new normal rectangle would not
  // show.
  placement.showCmd = SW_SHOWNORMAL;
  placement.rcNormalPosition = RECT{left, top, left + width, top + height};
  ::SetWindowPlacement(m_hWnd, &placement);
  if (fits) {
    ModifyStyle(0, WS_MAXIMIZEBOX, SWP_FRAMECHANGED);
  } else {
    ModifyStyle(WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Returning -1 at any step makes the creation of the frame fail.
int CMainFrame::OnCreate(LPCREATESTRUCTA cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_VIEW_STATUS_BAR) ||
      !statusBar.SetIndicators(kIndicators, 2))
    return -1;
  // This needs the status bar's window: SetStatusText returns at once without one. Null selects
  // the idle message.
  SetStatusText(nullptr);
  EnableDocking(CBRS_ALIGN_ANY);
  if (!commandBar.Create(this, kCommandBarStyle, ID_VIEW_COMMANDBAR)) return -1;
  // Folder mode is taken up again if saveBarState last stored it; with nothing stored the bar
  // starts in its other mode.
  if (KivApp()->GetProfileInt("MainFrame", "ViewFolders", 0)) commandBar.SetFolderMode(1);
  if (!toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_VIEW_TOOLBAR) || !toolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  toolBar.SetWindowText(loadString(IDS_TOOLBAR));
  toolBar.SetBarStyle(toolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  toolBar.EnableDocking(CBRS_ALIGN_ANY);
  if (!applicationBar.Create(this, kApplicationBarStyle, ID_VIEW_APPBAR)) return -1;
  RecalcLayout();
  // Passes on the visibility that saveBarState stored, hidden when there is none.
  if (!speedBar.Create(KivApp()->GetProfileInt("MainFrame", "SpeedBar", 0) ? TRUE : FALSE)) return -1;

  // A negative value in the profile turns the splash window off; zero still shows it.
  const int splashTimeout = static_cast<int>(KivApp()->GetProfileInt("General", "KIVSplashTimeout", 4000));
  if (splashTimeout >= 0) splash.Show("KIVSPLASH", splashTimeout);

  CMenu* menu = GetMenu();
  if (menu) {
    CString appTitle = loadString(IDS_APP_TITLE_STRING);
    if (CMenu* help = menu->GetSubMenu(4)) {
      for (UINT id : {static_cast<UINT>(ID_HELP_WEB), static_cast<UINT>(ID_APP_ABOUT_CMD)}) {
        CString text;
        // Only texts holding %s are rewritten, so an entry with a fixed text stays as it is. The
        // text itself is the format and gets one argument: "About %s" with the title "Desk"
        // becomes "About Desk".
        if (!help->GetMenuString(id, text, MF_BYCOMMAND) || text.Find("%s") < 0) continue;
        CString formatted;
        formatted.Format(text, static_cast<const char*>(appTitle));
        help->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, formatted);
      }
    }
    if (CMenu* image = menu->GetSubMenu(2)) image->DeleteMenu(ID_SEND_TO_LOFREY, MF_BYCOMMAND);
    // The menu position is also the index into iconMenus, so slot 3 stays unattached. OnMenuChar
    // later finds these objects again through their menu handles.
    for (int position : {0, 1, 2, 4}) {
      CMenu* popup = menu->GetSubMenu(position);
      if (!popup || !iconMenus[position].Attach(popup->m_hMenu)) continue;
      iconMenus[position].LoadFromResource(IDR_MAINFRAME);
    }
    DrawMenuBar();
  }
  return 0;
}

// Status bar ------------------------------------------------------------------

void CMainFrame::SetStatusText(const char* text) {
  if (!statusBar.m_hWnd) return;
  statusBar.SetPaneText(0, text ? CString(text) : loadString(IDS_IDLE_MESSAGE));
}

void CMainFrame::SetStatusTextId(UINT stringId) { SetStatusText(loadString(stringId)); }

void CMainFrame::SetCountText(const char* text) {
  if (statusBar.m_hWnd) statusBar.SetPaneText(1, text);
}

void CMainFrame::BeginStatusProgress(UINT stringId) {
  if (!statusBar.m_hWnd) return;
  // FALSE holds back the repaint, so text and new border appear together in the RedrawWindow
  // below.
  statusBar.SetPaneText(0, loadString(stringId), FALSE);
  statusBar.GetPaneInfo(0, savedPaneInfo.id, savedPaneInfo.style, savedPaneInfo.width);
  // Without its no-borders style the pane shows a sunken frame.
  statusBar.SetPaneInfo(0, savedPaneInfo.id, savedPaneInfo.style & ~static_cast<UINT>(SBPS_NOBORDERS),
                        savedPaneInfo.width);
  statusBar.RedrawWindow();
  // The rectangle is taken after the style change and shrunk by one pixel, which keeps the
  // progress lines off the sunken frame.
  statusBar.GetItemRect(0, &progressRect);
  ::InflateRect(&progressRect, -1, -1);
  progressX = progressRect.left;
}

// Draws only the columns added since the last call. In a rectangle from 10 to 210, 25 percent
// gives the target 60 and fills columns 10 to 59; a second call with 25 draws nothing.
void CMainFrame::DrawStatusProgress(int percent) {
  if (!statusBar.m_hWnd) return;
  const int target = progressRect.left + (progressRect.right - progressRect.left) * percent / 100;
  // Progress never runs backwards: a smaller percentage leaves the pane as it is.
  if (progressX >= target) return;
  HDC dc = ::GetDC(statusBar.m_hWnd);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // The mode stores the inverse of pen AND screen, so the text stays readable under the bar: with
  // the yellow pen white turns blue and black turns white. A column drawn twice would change
  // again, blue to white, which is why progressX must only move forward.
  const int oldMode = ::SetROP2(dc, R2_NOTMASKPEN);
  for (; progressX < target; ++progressX) {
    ::MoveToEx(dc, progressX, progressRect.top, nullptr);
    ::LineTo(dc, progressX, progressRect.bottom);
  }
  ::SetROP2(dc, oldMode);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::ReleaseDC(statusBar.m_hWnd, dc);
}

// Needs a BeginStatusProgress before it, as it puts back the pane id, style and width saved there.
void CMainFrame::EndStatusProgress() {
  if (!statusBar.m_hWnd) return;
  statusBar.SetPaneText(0, loadString(IDS_IDLE_MESSAGE), FALSE);
  statusBar.SetPaneInfo(0, savedPaneInfo.id, savedPaneInfo.style, savedPaneInfo.width);
  statusBar.RedrawWindow();
}

// Bars of later parts of the program, and the bar state ----------------------

void CMainFrame::RefreshRecycleButton() { applicationBar.RefreshRecycleButton(); }

UINT CMainFrame::GetSpeedBarCommandAtCursor() const { return speedBar.CommandAtCursor(); }

// OnCreate reads the two profile values; RestoreBarState reads the bar layout and must use the
// same "Toolbar" name. A speed bar without a window counts as hidden.
void CMainFrame::saveBarState() {
  CKivApp* app = KivApp();
  app->WriteProfileInt("MainFrame", "ViewFolders", commandBar.folderMode ? 1 : 0);
  app->WriteProfileInt("MainFrame", "SpeedBar", speedBar.m_hWnd && speedBar.IsWindowVisible() ? 1 : 0);
  SaveBarState("Toolbar");
}

void CMainFrame::RestoreBarState() { LoadBarState("Toolbar"); }

void CMainFrame::OnClose() {
  // A close that arrives while a TWAIN session is open (perhaps from a
  // message the source dispatches while it waits) would take the document
  // away under the session: whatever ends the session closes the window
  // again once it has ended.
  if (IsTwainSessionOpen() && !TheTwainSession().leftOpen) {
    // The close is only noted, not lost: the window stays open and untouched until the session is
    // over.
    TheTwainSession().closeWanted = true;
    return;
  }
  // A session that a failed start left open (its source refused to close)
  // has no command to end it: the close is tried again here.
  if (IsTwainSessionOpen()) TheTwainSession().closeWanted = false;
  // closeWanted is cleared before this call, so that ending the session here does not ask for a
  // second close while this one is running.
  if (!CloseSessionLeftOpen()) {
    ShowMessageBox(IDP_SCANNER_NOT_CLOSED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CWaitCursor wait;
  // Saved before the base class closes the window, because the visibility of the bars can't be
  // read once they are destroyed.
  saveBarState();
  CFrameWnd::OnClose();
}

// Windows ends a session without sending WM_CLOSE, so the bars are saved here as well. If the base
// class refuses, nothing is written.
BOOL CMainFrame::OnQueryEndSession() {
  if (!CFrameWnd::OnQueryEndSession()) return FALSE;
  saveBarState();
  return TRUE;
}

// Size ------------------------------------------------------------------------

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  // This floor is lower than the one OnSizing applies to a dragged edge. With a scroll bar of 17
  // and a frame of 4 it is 102 + 17 + 8 = 127.
  CFrameWnd::OnGetMinMaxInfo(info);
  // At least one desktop column beside a scroll bar.
  info->ptMinTrackSize.x = kCellWidth + ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXFRAME);
}

// Starts from minTrackSize and grows it until the toolbar's last button and the command bar's
// buttons fit. It measures live windows, so before the bars exist the plain minimum is returned.
SIZE CMainFrame::smallestSize() const {
  SIZE smallest = minTrackSize;
  if (!m_hWnd || !toolBar.m_hWnd || !statusBar.m_hWnd || !commandBar.m_hWnd) return smallest;
  auto heightOf = [](HWND window) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    return static_cast<int>(r.bottom - r.top);
  };
  // The toolbar spans the client area from its left edge; its last button
  // must end inside it.
  int clientWidth = 0;
  // An empty toolbar asks for no width, and minTrackSize decides alone.
  const int count = toolBar.GetCount();
  if (count > 0) {
    RECT last = {};
    toolBar.GetItemRect(count - 1, &last);
    clientWidth = last.right + 2;
  }
  // The command bar fills the height between toolbar and status bar and
  // stacks its six drop buttons in it.
  const int clientHeight =
      heightOf(toolBar.m_hWnd) + heightOf(statusBar.m_hWnd) + 6 * heightOf(commandBar.buttons[0].m_hWnd) + 2;
  RECT window = {}, client = {};
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  // A client rectangle starts at 0, 0, so its right and bottom are its size; the difference to the
  // window is the frame, caption and menu.
  const int frameWidth = (window.right - window.left) - client.right;
  const int frameHeight = (window.bottom - window.top) - client.bottom;
  // A last button ending at 640 with 8 for the frame needs 640 + 2 + 8 = 650, which replaces the
  // 610 of minTrackSize.
  smallest.cx = std::max<LONG>(smallest.cx, clientWidth + frameWidth);
  smallest.cy = std::max<LONG>(smallest.cy, clientHeight + frameHeight);
  return smallest;
}

// Corrects the proposed rectangle in place, before Windows applies it.
void CMainFrame::OnSizing(UINT edge, RECT* rect) {
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  const SIZE smallest = smallestSize();
  const int wantedWidth = width < smallest.cx ? smallest.cx : width > maxTrackSize.cx ? maxTrackSize.cx : width;
  const int wantedHeight = height < smallest.cy ? smallest.cy : height > maxTrackSize.cy ? maxTrackSize.cy : height;
  // The side opposite the dragged edge stays put, or the window would wander while being sized. If
  // the left edge is dragged to make 300 to 700 and 610 is the minimum, left becomes 700 - 610 =
  // 90.
  if (wantedWidth != width) {
    if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) {
      rect->right = rect->left + wantedWidth;
    } else {
      rect->left = rect->right - wantedWidth;
    }
  }
  if (wantedHeight != height) {
    if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) {
      rect->bottom = rect->top + wantedHeight;
    } else {
      rect->top = rect->bottom - wantedHeight;
    }
  }
  Default();
}

// Stack drags -----------------------------------------------------------------

int CMainFrame::dropOn(POINT screen, CImageGroup* dragged) {
  // Finds the stack under the screen point and selects it together with the dragged one, returning
  // 1. Otherwise only the dragged stack is selected and the result is 0. It does no more than
  // select, so OnMouseMove can call it for every move. The stack is a parameter because
  // OnLButtonUp calls this while draggedStack is null.
  CKivApp* app = KivApp();
  CKivDoc* doc = app->GetActiveDoc();
  if (!doc || !dragged) return 0;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CView* view = doc->GetNextView(pos);
    if (!view->IsKindOf(RUNTIME_CLASS(CKivView))) continue;
    auto* desk = static_cast<CKivView*>(view);
    RECT area;
    desk->GetWindowRect(&area);
    // Search results take no drop: a view showing them is passed over even when the point lies in
    // it.
    if (!::PtInRect(&area, screen) || desk->searchResults) continue;
    CDesktopItemWnd* item = desk->ItemAtPoint(screen);
    // A stack held over its own icon is not a target, so letting go there pairs nothing.
    if (item && item->stack != dragged) {
      doc->SelectPair(dragged, item->stack);
      return 1;
    }
  }
  doc->SelectOnly(dragged);
  return 0;
}

int CMainFrame::DropOnDesktop(POINT screen) { return dropOn(screen, KivApp()->draggedStack); }

void CMainFrame::OnMouseMove(UINT keys, CPoint point) {
  CImageGroup* dragged = KivApp()->draggedStack;
  if (!dragged) {
    CFrameWnd::OnMouseMove(keys, point);
    return;
  }
  RECT client;
  GetClientRect(&client);
  HINSTANCE module = AfxGetInstanceHandle();
  // While the mouse is captured, points outside the client area arrive too; there the selection is
  // left alone.
  if (!::PtInRect(&client, point)) {
    ::SetCursor(::LoadCursorA(module, MAKEINTRESOURCEA(IDC_NO_DROP)));
    return;
  }
  ::SetCursor(::LoadCursorA(module, MAKEINTRESOURCEA(dragged->GetPageCount() == 1 ? IDC_DRAG_PAGE : IDC_DRAG_STACK)));
  // Views and bars are searched in screen coordinates, but the message gives client ones.
  POINT screen = point;
  ClientToScreen(&screen);
  DropOnDesktop(screen);
  hoverBars(screen, true);
}

// With over false both bars lose their hover target and the point is ignored, which is why endDrag
// can pass 0, 0.
void CMainFrame::hoverBars(POINT screen, bool over) {
  // The application bar first: a point lies on one bar at most.
  CTipBar* bars[] = {&applicationBar, &commandBar};
  for (CTipBar* bar : bars)
    if (bar->m_hWnd) bar->SetHoverTarget(over ? bar->HitTest(screen.x, screen.y) : nullptr);
}

void CMainFrame::OnLButtonUp(UINT keys, CPoint point) {
  CKivApp* app = KivApp();
  CImageGroup* dragged = app->draggedStack;
  // Only a drag that still holds the capture drops.
  if (!dragged || ::GetCapture() != m_hWnd) {
    CFrameWnd::OnLButtonUp(keys, point);
    return;
  }
  // Must come before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // OnCaptureChanged would take a stack still set for a broken-off drag.
  app->draggedStack = nullptr;
  ::ReleaseCapture();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  POINT screen = point;
  ClientToScreen(&screen);
  // The desktop is served before the bars. StackSelected then works on the pair that dropOn has
  // just selected.
  if (dropOn(screen, dragged)) {
    if (CKivDoc* doc = app->GetActiveDoc()) doc->StackSelected(FALSE);
  }
  // The bars see the stack as dragged until the drop is done.
  app->draggedStack = dragged;
  CDropTarget* target = nullptr;
  CTipBar* bars[] = {&applicationBar, &commandBar};
  for (CTipBar* bar : bars) {
    // The first bar with a target under the point wins. Its hover mark is removed before the drop
    // runs below.
    if (target || !bar->m_hWnd) continue;
    target = bar->HitTest(screen.x, screen.y);
    bar->SetHoverTarget(nullptr);
  }
  if (target) target->OnDropStack(dragged);
  app->draggedStack = nullptr;
  hoverBars(screen, false);
  endDrag();
}

// Ends a drag without dropping. It does not release the capture; OnCancelMode does that itself.
// After a drop draggedStack is already null, so only the cursor is reset here.
void CMainFrame::endDrag() {
  if (KivApp()->draggedStack) hoverBars(POINT{0, 0}, false);
  KivApp()->draggedStack = nullptr;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

void CMainFrame::OnCaptureChanged(CWnd* wnd) {
  // Whoever took the capture ended the drag: a later button-up is no drop.
  if (KivApp()->draggedStack) endDrag();
  CFrameWnd::OnCaptureChanged(wnd);
}

void CMainFrame::OnCancelMode() {
  if (KivApp()->draggedStack) {
    // The drag ends first, so the WM_CAPTURECHANGED caused by ReleaseCapture finds nothing left to
    // end. The capture is released only if this window holds it.
    endDrag();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  CFrameWnd::OnCancelMode();
}

// Palette -----------------------------------------------------------------------

BOOL CMainFrame::OnQueryNewPalette() {
  CKivApp* app = KivApp();
  CView* view = GetActiveView();
  // Only a display without deep colour needs the palette realized; otherwise the message goes
  // straight to the base class.
  if (!app->deepColor && app->palette.GetSafeHandle() && view) {
    HDC dc = ::GetDC(view->m_hWnd);
    HPALETTE old = ::SelectPalette(dc, static_cast<HPALETTE>(app->palette.GetSafeHandle()), FALSE);
    const UINT changed = ::RealizePalette(dc);
    ::SelectPalette(dc, old, FALSE);
    ::ReleaseDC(view->m_hWnd, dc);
    // RealizePalette returns how many entries changed, and with none the pixels on screen are
    // still right, so no repaint is needed.
    if (changed) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  return CFrameWnd::OnQueryNewPalette();
}

void CMainFrame::OnPaletteChanged(CWnd* wnd) {
  CFrameWnd::OnPaletteChanged(wnd);
  // A change that this frame caused itself is not answered, since realizing again in reply could
  // go round without end.
  if (wnd != this) OnQueryNewPalette();
}

// The hand-over of a second copy -------------------------------------------------

LRESULT CMainFrame::OnLoadFileRequest(WPARAM faxFlag, LPARAM) {
  // The message carries only the fax flag; the path comes from the profile, so it must be written
  // there before the message is sent.
  CKivApp* app = KivApp();
  CString file = app->GetProfileString("MainFrame", "LoadFile", "");
  if (file.IsEmpty()) return 0;
  // The title is the part after the last backslash. With no backslash ReverseFind gives -1, and
  // Mid(0) takes the whole name.
  CString title = file.Mid(file.ReverseFind('\\') + 1);
  if (CKivDoc* doc = app->GetActiveDoc()) {
    // Faxing needs both a successful import and a flag of exactly 1.
    if (doc->ImportImageFile(file, title, 0) && faxFlag == 1) doc->DoFax();
  }
  return 0;
}

// The command bar's modes and folders ------------------------------------------

void CMainFrame::OnToggleApplicationBar() {
  ShowControlBar(&applicationBar, !applicationBar.IsWindowVisible(), FALSE);
}

void CMainFrame::OnUpdateToggleApplicationBar(CCmdUI* ui) { ui->SetCheck(applicationBar.IsWindowVisible() ? 1 : 0); }

void CMainFrame::OnToggleCommandBar() {
  // Command bar and folder bar are one window in two modes. It is hidden only if it already shows
  // this mode; a bar visible with folders stays up and changes over instead.
  if (commandBar.IsWindowVisible() && !commandBar.folderMode) {
    ShowControlBar(&commandBar, FALSE, FALSE);
    return;
  }
  commandBar.SetFolderMode(0);
  ShowControlBar(&commandBar, TRUE, FALSE);
}

void CMainFrame::OnUpdateToggleCommandBar(CCmdUI* ui) {
  ui->SetCheck(commandBar.IsWindowVisible() && !commandBar.folderMode ? 1 : 0);
}

void CMainFrame::OnToggleFolderBar() {
  // The mirror of OnToggleCommandBar: here only a bar that is visible in folder mode gets hidden.
  if (commandBar.IsWindowVisible() && commandBar.folderMode) {
    ShowControlBar(&commandBar, FALSE, FALSE);
    return;
  }
  commandBar.SetFolderMode(1);
  ShowControlBar(&commandBar, TRUE, FALSE);
}

void CMainFrame::OnUpdateToggleFolderBar(CCmdUI* ui) {
  ui->SetCheck(commandBar.IsWindowVisible() && commandBar.folderMode ? 1 : 0);
}

void CMainFrame::OnShowFolders() { commandBar.SetFolderMode(1); }

void CMainFrame::OnHideFolders() {
  // Focus goes to the frame before the mode changes, so it can't stay behind in a control of the
  // folder mode.
  SetFocus();
  commandBar.SetFolderMode(0);
}

void CMainFrame::OnCreateFolder() {
  ShowControlBar(&commandBar, TRUE, FALSE);
  commandBar.CreateFolder();
}

void CMainFrame::OnUpdateCreateFolder(CCmdUI* ui) { commandBar.OnUpdateCreateFolder(ui); }

void CMainFrame::OnDeleteFolder() {
  ShowControlBar(&commandBar, TRUE, FALSE);
  commandBar.DeleteFolder();
}

void CMainFrame::OnUpdateDeleteFolder(CCmdUI* ui) { commandBar.OnUpdateDeleteFolder(ui); }

// The speed bar ---------------------------------------------------------------

void CMainFrame::OnToggleSpeedBar() {
  if (!speedBar.m_hWnd) return;
  // Hiding keeps the window alive, so saveBarState can still ask whether it is visible.
  speedBar.ShowWindow(speedBar.IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

void CMainFrame::OnUpdateToggleSpeedBar(CCmdUI* ui) {
  ui->SetCheck(speedBar.m_hWnd && speedBar.IsWindowVisible() ? 1 : 0);
}

namespace {

// Carries the owner into the enumeration and the matches out of it, as the callback gets just one
// parameter.
struct OwnedSearch {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK collectOwned(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<OwnedSearch*>(lParam);
  // Only windows owned directly count; one owned by another owned window is not collected.
  if (window != search->owner && ::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == search->owner)
    search->found.push_back(window);
  return TRUE;
}

}  // namespace

// Looks at the calling thread's windows only. A null owner gives an empty list.
std::vector<HWND> VisibleOwnedWindows(HWND owner) {
  OwnedSearch search{owner, {}};
  if (owner) ::EnumThreadWindows(::GetCurrentThreadId(), collectOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void KeepOwnedWindowsAbove(HWND owner) {
  if (!owner) return;
  // The list is complete before the first move, so restacking can't disturb the enumeration.
  for (HWND window : VisibleOwnedWindows(owner)) {
    bool below = false;
    // Walks down the stacking order from the owner; a window not met on the way is already above
    // it and is left alone.
    for (HWND next = ::GetWindow(owner, GW_HWNDNEXT); next && !below; next = ::GetWindow(next, GW_HWNDNEXT))
      below = next == window;
    if (!below) continue;
    // The shown windows above the owner, nearest first. Where they are all
    // the program's own, the window goes to the top and they after it,
    // nearest first: each move puts a window on top, the one move that
    // Wine's display follows (a window put anywhere else in the system's
    // order is restacked there only, and the screen would go on showing the
    // owner over it).
    std::vector<HWND> above;
    bool ours = true;
    for (HWND w = ::GetWindow(owner, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
      if (!::IsWindowVisible(w)) continue;
      above.push_back(w);
      // A window counts as the program's own if it belongs to this thread. One visible window of
      // another thread settles the matter for the whole list.
      ours = ours && ::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId();
    }
    // The moves change stacking only: position, size and activation stay, and owners are not
    // restacked along with their windows.
    constexpr UINT kRestack = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    // With foreign windows above, raising everything would lift this program over them, so the
    // window is only slipped in directly above the owner.
    if (!ours) {
      ::SetWindowPos(window, ::GetWindow(owner, GW_HWNDPREV), 0, 0, 0, 0, kRestack);
      continue;
    }
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kRestack);
    // From the top A, B, owner, W, the list is B, A. W goes on top, then B, then A, which ends as
    // A, B, W, owner: the old order is kept and W is just above its owner.
    for (HWND w : above) ::SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, kRestack);
  }
}

void CMainFrame::OnEnable(BOOL enable) {
  // Modal dialogs lock the speed bar together with the frame.
  if (speedBar.m_hWnd) speedBar.EnableWindow(enable);
  CFrameWnd::OnEnable(enable);
}

void CMainFrame::OnDestroy() {
  CFrameWnd::OnDestroy();
  if (speedBar.m_hWnd) speedBar.DestroyWindow();
}

LRESULT CMainFrame::OnMenuChar(UINT character, UINT flags, CMenu* menu) {
  // Windows asks here when a typed key matches no menu mnemonic it knows. Only menus that are icon
  // menus search for it themselves; others, or a null menu, fall to the base class.
  auto* icons = menu ? dynamic_cast<CIconMenu*>(CMenu::FromHandlePermanent(menu->m_hMenu)) : nullptr;
  if (icons) return icons->FindMnemonic(character);
  return CFrameWnd::OnMenuChar(character, flags, menu);
}

LRESULT CMainFrame::OnScanRequest(WPARAM requester, LPARAM) {
  // The requester's window handle travels in wParam. Without an active document the request is
  // dropped, and the reply is 0 either way.
  if (CKivDoc* doc = KivApp()->GetActiveDoc()) doc->ScanForRequester(reinterpret_cast<HWND>(requester));
  return 0;
}

// WM_SIZING has its own entry because OnSizing works directly on the rectangle behind lParam; the
// result TRUE, set after the call, tells Windows the message was handled.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_GETMINMAXINFO()
  CLASSLIB_MESSAGE(WM_SIZING, self->OnSizing(static_cast<UINT>(c.wParam), reinterpret_cast<RECT*>(c.lParam)); c.result = TRUE)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_CANCELMODE()
  ON_WM_CLOSE()
  ON_WM_QUERYENDSESSION()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
  ON_MESSAGE(WM_KIV_LOADFILE, OnLoadFileRequest)
  ON_WM_MENUCHAR()
  ON_COMMAND(ID_TOGGLE_APPBAR, OnToggleApplicationBar)
  ON_UPDATE_COMMAND_UI(ID_TOGGLE_APPBAR, OnUpdateToggleApplicationBar)
  ON_COMMAND(ID_VIEW_COMMANDBAR, OnToggleCommandBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_COMMANDBAR, OnUpdateToggleCommandBar)
  ON_COMMAND(ID_VIEW_FOLDERBAR, OnToggleFolderBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_FOLDERBAR, OnUpdateToggleFolderBar)
  ON_COMMAND(ID_SHOW_FOLDERS, OnShowFolders)
  ON_COMMAND(ID_HIDE_FOLDERS, OnHideFolders)
  ON_COMMAND(ID_EDIT_CREATE_FOLDER, OnCreateFolder)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CREATE_FOLDER, OnUpdateCreateFolder)
  ON_COMMAND(ID_EDIT_DELETE_FOLDER, OnDeleteFolder)
  ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE_FOLDER, OnUpdateDeleteFolder)
  ON_COMMAND(ID_FILE_APPBAR_SETUP, OnApplicationBarSetup)
  ON_COMMAND(ID_VIEW_SPEEDBAR, OnToggleSpeedBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_SPEEDBAR, OnUpdateToggleSpeedBar)
  ON_WM_ENABLE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_KIV_SCAN_REQUEST, OnScanRequest)
END_MESSAGE_MAP()
