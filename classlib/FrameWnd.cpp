#include "DocView.h"
#include "Menu.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

CFrameWnd::CFrameWnd() : m_nIDHelp(0), m_pViewActive(nullptr), m_hMenuDefault(nullptr) {}

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  CString title;
  if (title.LoadString(resourceId)) {
    const int end = title.Find('\n');
    if (end >= 0) title = title.Left(end);
  }
  const char* menuName = MAKEINTRESOURCEA(resourceId);
  HINSTANCE menuModule = AfxFindResourceHandle(menuName, reinterpret_cast<LPCSTR>(RT_MENU));
  m_hMenuDefault = ::FindResourceA(menuModule, menuName, reinterpret_cast<LPCSTR>(RT_MENU))
                       ? ::LoadMenuA(menuModule, menuName)
                       : nullptr;
  if (!CreateEx(0, nullptr, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                parent ? parent->m_hWnd : nullptr, m_hMenuDefault, context)) {
    if (m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
    return FALSE;
  }
  HICON icon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(resourceId));
  if (icon) SetIcon(icon, TRUE);
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                       ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDHelp)));
  }
  return cs.lpszClass != nullptr;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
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
  m_pViewActive = view;
  if (notify && old) old->OnActivateView(FALSE, view, old);
  if (notify && view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::LayoutBars(RECT&) {}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  LayoutBars(client);
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  if (!m_pViewActive) {
    CWnd* pane = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(pane), FALSE);
  }
  if (document) {
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
      CView* view = document->GetNextView(pos);
      if (view->GetParentFrame() == this) view->OnInitialUpdate();
    }
  }
  if (makeVisible) {
    int cmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
      cmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;
    }
    ActivateFrame(cmdShow);
    if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
  }
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  if (cmdShow == -1) cmdShow = !IsWindowVisible() ? SW_SHOWNORMAL : IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(cmdShow);
  BringWindowToTop();
}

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

// Frames are made with new by their template or their owner.
void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

void CFrameWnd::OnClose() {
  CDocument* document = GetActiveDocument();
  if (document && !document->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (document && app && app->m_pMainWnd == this) {
    document->OnCloseDocument();  // destroys this frame
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  if (m_pViewActive && m_pViewActive->m_hWnd) {
    ::SetFocus(m_pViewActive->m_hWnd);
    return;
  }
  CWnd::OnSetFocus(old);
}

BOOL CFrameWnd::OnQueryEndSession() {
  CDocument* document = GetActiveDocument();
  return document ? document->SaveModified() : TRUE;
}

void CFrameWnd::OnEndSession(BOOL ending) {
  if (!ending) return;
  if (CDocument* document = GetActiveDocument()) document->DeleteContents();
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) app->ExitInstance();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CWnd::OnInitMenuPopup(popup, index, sysMenu);
  if (sysMenu || !popup) return;
  const UINT count = popup->GetMenuItemCount();
  for (UINT i = 0; i < count; ++i) {
    const UINT id = popup->GetMenuItemID(static_cast<int>(i));
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndex = i;
    state.m_nIndexMax = count;
    state.m_nID = id;
    state.DoUpdate(this, TRUE);
  }
}

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_QUERYENDSESSION()
  ON_WM_ENDSESSION()
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()
