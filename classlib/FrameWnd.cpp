/*
 * Runs a frame window that holds control bars along its edges and a view in the space they leave.
 * LoadFrame makes the window from resources that share one id; during creation OnCreate makes the
 * view and lays everything out. Bars sit in m_listControlBars, whose order decides who takes room
 * first, and a change of size or of a bar's visibility leads back to RecalcLayout. Commands go
 * through the active view, the frame and the application, and the view also leads to the document
 * that decides on closing. The frame deletes itself once its window is gone.
 */
#include "ControlBar.h"
#include "DocView.h"
#include "Menu.h"
#include "StatusBar.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

CFrameWnd::CFrameWnd()
    : m_nIDHelp(0),
      m_hAccelTable(nullptr),
      m_dwDockSides(0),
      m_pViewActive(nullptr),
      m_hMenuDefault(nullptr),
      m_nDockRowsAt(0) {}

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  // Stored first, because PreCreateWindow takes the class icon from it.
  m_nIDHelp = resourceId;
  CString title;
  if (title.LoadString(resourceId)) {
    // Only the first line of the string is the title: "Editor\nText" gives "Editor".
    const int end = title.Find('\n');
    if (end >= 0) title = title.Left(end);
  }
  const char* menuName = MAKEINTRESOURCEA(resourceId);
  HINSTANCE menuModule = AfxFindResourceHandle(menuName, reinterpret_cast<LPCSTR>(RT_MENU));
  // A missing menu is no failure: the handle stays null and the frame is made without one.
  m_hMenuDefault = ::FindResourceA(menuModule, menuName, reinterpret_cast<LPCSTR>(RT_MENU))
                       ? ::LoadMenuA(menuModule, menuName)
                       : nullptr;
  if (!CreateEx(0, nullptr, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                parent ? parent->m_hWnd : nullptr, m_hMenuDefault, context)) {
    if (m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
    return FALSE;
  }
  HINSTANCE accelModule = AfxFindResourceHandle(menuName, reinterpret_cast<LPCSTR>(RT_ACCELERATOR));
  m_hAccelTable = ::LoadAcceleratorsA(accelModule, menuName);
  HICON icon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(resourceId));
  if (icon) SetIcon(icon, TRUE);
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // A class chosen by the caller or a derived frame is kept. COLOR_WINDOW + 1 is the Win32 way to
  // name a system colour as a class brush.
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                       ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDHelp)));
  }
  return cs.lpszClass != nullptr;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* context) {
  // Without a view class the frame is still valid, only its pane is empty. A view that cannot be
  // made returns FALSE, on which OnCreate stops the creation of the frame.
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

// Makes the view from its runtime class, so the frame needs no knowledge of the concrete type. The
// view starts with an empty rectangle and gets its real size from the RecalcLayout that follows in
// OnCreate.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    // The class made something that is not a window; no one else holds it, so it is freed here.
    delete object;
    return nullptr;
  }
  // A view that fails to be made has deleted itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, id, context)) return nullptr;
  return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  // Changed before the calls below, so a view that asks the frame from its handler already sees
  // the new state. The old view is told first, then the new one; either may be null.
  m_pViewActive = view;
  if (notify && old) old->OnActivateView(FALSE, view, old);
  if (notify && view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

namespace {

// One bar along its edge of client, which loses the bar's thickness.
void placeBar(CControlBar* bar, RECT& client) {
  const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
  const bool horizontal = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  const CSize size = bar->CalcFixedLayout(TRUE, horizontal);
  // The bar spans what is left of client and then shrinks it. With client from 0 to 600 down, a
  // top bar 28 high takes 0 to 28 and the next one starts at 28.
  RECT place = client;
  if (align & CBRS_ALIGN_TOP) {
    place.bottom = place.top + size.cy;
    client.top = place.bottom;
  } else if (align & CBRS_ALIGN_BOTTOM) {
    place.top = place.bottom - size.cy;
    client.bottom = place.top;
  } else if (align & CBRS_ALIGN_LEFT) {
    place.right = place.left + size.cx;
    client.left = place.right;
  } else if (align & CBRS_ALIGN_RIGHT) {
    place.left = place.right - size.cx;
    client.right = place.left;
  } else {
    // A bar without an edge is not moved and takes no room.
    return;
  }
  ::MoveWindow(bar->m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

// Tests the bar's own style bit. IsWindowVisible would also be false while the frame is still
// hidden, and the first layout would then leave no room for the bars.
bool shown(CControlBar* bar) { return bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE); }

}  // namespace

// Docked means that the bar and the frame allow at least one common edge; until EnableDocking is
// called no bar is.
bool CFrameWnd::isDocked(const CControlBar* bar) const { return (bar->m_dwDockStyle & m_dwDockSides) != 0; }

void CFrameWnd::EnableDocking(DWORD sides) {
  m_dwDockSides = sides & CBRS_ALIGN_ANY;
  // The number of bars made so far marks the place of the dock rows in the layout order.
  m_nDockRowsAt = m_listControlBars.GetCount();
}

// The dock rows along the four edges (top and bottom across the whole
// width, then left and right between them) hold the docked bars; they
// take their room where the frame enabled docking, as if made then. So a
// docked toolbar spans the frame above a side bar made after it was
// enabled, and the status bar made before keeps the bottom edge.
void CFrameWnd::LayoutBars(RECT& client) {
  const auto layoutDockRows = [&] {
    // The edges form the outer loop, so all top and bottom bars take their full width before a
    // left or right bar is placed, whatever their order in the list.
    for (DWORD edge : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
      for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (shown(bar) && isDocked(bar) && (bar->m_dwStyle & edge)) placeBar(bar, client);
      }
  };
  int index = 0;
  bool rowsDone = false;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos; ++index) {
    // With a status bar at index 0, docking enabled at count 1, a docked toolbar at 1 and a side
    // bar at 2, the status bar goes first, then the toolbar's row, then the side bar between them.
    if (!rowsDone && index >= m_nDockRowsAt) {
      layoutDockRows();
      rowsDone = true;
    }
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (shown(bar) && !isDocked(bar)) placeBar(bar, client);
  }
  // The loop never reaches the mark when docking was enabled after the last bar, or when the list
  // is empty.
  if (!rowsDone) layoutDockRows();
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  // A second entry would make the bar take its room twice in each layout.
  if (!m_listControlBars.Find(bar)) m_listControlBars.AddTail(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  if (POSITION pos = m_listControlBars.Find(bar)) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // A bar without a window has no control id to compare and is passed over.
    if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  }
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (!bar || !bar->m_hWnd) return;
  // SW_SHOWNA shows the bar without activating it, so the user's focus stays where it is.
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  // With delay the caller must lay out the frame itself, as LoadBarState does once after its loop.
  if (!delay) RecalcLayout();
}

void CFrameWnd::SaveBarState(const char* name) const {
  CWinApp* app = AfxGetApp();
  int index = 0;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // Bars without a window use up no number, so the sections run without gaps: of three bars with
    // the middle one not created, Bar0 and Bar1 are written and the count is 2.
    if (!bar->m_hWnd) continue;
    CString section;
    section.Format("%s-Bar%d", name, index++);
    app->WriteProfileInt(section, "BarID", bar->GetDlgCtrlID());
    app->WriteProfileInt(section, "Visible", (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
  }
  CString summary;
  summary.Format("%s-Summary", name);
  app->WriteProfileInt(summary, "Bars", index);
}

void CFrameWnd::LoadBarState(const char* name) {
  CWinApp* app = AfxGetApp();
  CString summary;
  summary.Format("%s-Summary", name);
  const int count = static_cast<int>(app->GetProfileInt(summary, "Bars", 0));
  for (int i = 0; i < count; ++i) {
    CString section;
    section.Format("%s-Bar%d", name, i);
    // Bars are matched by control id, not by position, so a changed order does no harm and an id
    // that no longer exists is ignored.
    CControlBar* bar = GetControlBar(app->GetProfileInt(section, "BarID", 0));
    if (bar) ShowControlBar(bar, app->GetProfileInt(section, "Visible", 1) != 0, TRUE);
  }
  RecalcLayout();
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // Hidden bars are not updated until they are visible again.
    if (bar->m_hWnd && bar->IsWindowVisible()) bar->OnUpdateCmdUI(this, TRUE);
  }
}

void CFrameWnd::SetMessageText(const char* text) {
  // The cast also yields null when the id belongs to another kind of bar; the text is then
  // dropped.
  auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(ID_VIEW_STATUS_BAR));
  if (bar && bar->GetCount() > 0) bar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT id) {
  CString text;
  if (id && text.LoadString(id)) {
    // The prompt is the part before the line break; the tool tip uses what follows. For "Opens a
    // file\nOpen" the pane shows "Opens a file". Id 0 or a missing string clears the pane.
    const int end = text.Find('\n');
    if (end >= 0) text = text.Left(end);
  }
  SetMessageText(text);
}

void CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  // Without delay, so the view takes or gives up the bar's room at once.
  if (bar) ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  CControlBar* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    // No bar has this id here, so another handler may still set the item's state.
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck((bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CFrameWnd::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
  // Windows sends these flags with a null menu when the menu closes. For a popup the low word is
  // an index and not a command id, so it must not be looked up as a string.
  if (flags == 0xFFFF && !menu) {
    SetMessageText(AFX_IDS_IDLEMESSAGE);
  } else if (!(flags & (MF_POPUP | MF_SEPARATOR)) && id) {
    SetMessageText(id);
  } else {
    SetMessageText("");
  }
}

void CFrameWnd::OnExitMenuLoop(BOOL) { SetMessageText(AFX_IDS_IDLEMESSAGE); }

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // A tool's tip: the second line of its command's string.
  if (AfxAnswerToolTipText(header)) {
    *result = 0;
    return TRUE;
  }
  if (header && header->code == TBN_HOTITEMCHANGE) {
    // Fly-by prompt of the toolbar button under the mouse.
    auto* hot = reinterpret_cast<NMTBHOTITEM*>(header);
    if (hot->dwFlags & HICF_LEAVING) {
      SetMessageText(AFX_IDS_IDLEMESSAGE);
    } else {
      SetMessageText(static_cast<UINT>(hot->idNew));
    }
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CFrameWnd::RecalcLayout(BOOL) {
  // May be called for a frame whose window does not exist, where there is nothing to arrange.
  if (!m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // LayoutBars shrinks client in place; the pane gets the rest.
  LayoutBars(client);
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  if (!m_pViewActive) {
    CWnd* pane = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
    // Without notice, since the view is told at the end, when the frame is on the screen.
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(pane), FALSE);
  }
  if (document) {
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
      CView* view = document->GetNextView(pos);
      // The document may have views in other frames, which must not be initialised again.
      if (view->GetParentFrame() == this) view->OnInitialUpdate();
    }
  }
  if (makeVisible) {
    int cmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
      cmdShow = app->m_nCmdShow;
      // The start-up show state is used once. Afterwards -1 makes ActivateFrame choose by the
      // state of the window.
      app->m_nCmdShow = -1;
    }
    ActivateFrame(cmdShow);
    if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
  }
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  // A hidden frame is shown normally, a minimised one restored, and any other keeps its size,
  // maximised included.
  if (cmdShow == -1) cmdShow = !IsWindowVisible() ? SW_SHOWNORMAL : IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(cmdShow);
  BringWindowToTop();
}

// The active view is asked first, then the frame's own map, then the application. The first to
// handle the command ends the search, so a view can override a handler of the frame.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_pViewActive) {
    if (m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  } else if (CDocument* document = GetActiveDocument()) {
    if (document->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Without an accelerator table, keys take the same way as other messages.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable)
    return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) != 0;
  return CWnd::PreTranslateMessage(msg);
}

// Frames are made with new by their template or their owner.
void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The context that LoadFrame gave to CreateEx arrives here; it may be null, which OnCreateClient
  // accepts.
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  // Only now does the pane exist, so this is the first layout that can give it a size.
  RecalcLayout();
  return 0;
}

void CFrameWnd::OnClose() {
  CDocument* document = GetActiveDocument();
  // The document can refuse, for instance by a user's cancel; the frame then stays open.
  if (document && !document->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (document && app && app->m_pMainWnd == this) {
    document->OnCloseDocument();  // destroys this frame
    return;
  }
  // Ends in PostNcDestroy, which deletes the object, so no member may be used after it.
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimised frame has no client area to share out; restoring it sends another size message.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  // The frame takes no typing itself, so it hands the focus to its view.
  if (m_pViewActive && m_pViewActive->m_hWnd) {
    ::SetFocus(m_pViewActive->m_hWnd);
    return;
  }
  CWnd::OnSetFocus(old);
}

BOOL CFrameWnd::OnQueryEndSession() {
  CDocument* document = GetActiveDocument();
  // FALSE keeps the Windows session from ending; without a document nothing stands in its way.
  return document ? document->SaveModified() : TRUE;
}

void CFrameWnd::OnEndSession(BOOL ending) {
  // Another program may have refused after this one agreed; the work then goes on and nothing may
  // be discarded.
  if (!ending) return;
  if (CDocument* document = GetActiveDocument()) document->DeleteContents();
  CWinApp* app = AfxGetApp();
  // Windows may end the process once this message returns, so the application's closing work
  // cannot wait for the message loop to finish.
  if (app && app->m_pMainWnd == this) app->ExitInstance();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CWnd::OnInitMenuPopup(popup, index, sysMenu);
  if (sysMenu || !popup) return;
  const UINT count = popup->GetMenuItemCount();
  for (UINT i = 0; i < count; ++i) {
    const UINT id = popup->GetMenuItemID(static_cast<int>(i));
    // Separators give 0 and submenus -1; neither has a command whose state could be asked for.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndex = i;
    state.m_nIndexMax = count;
    state.m_nID = id;
    // Runs each time a popup opens, so its items show the current state without being updated in
    // between.
    state.DoUpdate(this, TRUE);
  }
}

LRESULT CFrameWnd::OnHelpInfo(WPARAM, LPARAM) {
  // Disabled, the frame is not where the user works: F1 came from a box or
  // a dialog it owns.
  if (IsWindowEnabled()) SendMessage(WM_COMMAND, ID_HELP);
  return TRUE;
}

void CFrameWnd::OnHelp() {
  // The frame's resource id also picks its help topic, shifted by the base for resources.
  if (CWinApp* app = AfxGetApp()) app->WinHelp(HID_BASE_RESOURCE + m_nIDHelp, HELP_CONTEXT);
}

// The two range entries use a bar's control id as the command that shows or hides it, so a menu
// item with that id needs no handler of its own.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_QUERYENDSESSION()
  ON_WM_ENDSESSION()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_HELP, OnHelpInfo)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_COMMAND_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, OnBarCheck)
  ON_UPDATE_COMMAND_UI_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, OnUpdateControlBarMenu)
  CLASSLIB_MESSAGE(WM_MENUSELECT, self->OnMenuSelect(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam)))
  CLASSLIB_MESSAGE(WM_EXITMENULOOP, self->OnExitMenuLoop(static_cast<BOOL>(c.wParam)))
END_MESSAGE_MAP()
