#include "DesktopItemWnd.h"

#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "IconMenu.h"
#include "KivView.h"

IMPLEMENT_DYNAMIC(CDesktopItemWnd, CWnd)

CDesktopItemWnd::CDesktopItemWnd(CImageGroup* stack) : stack(stack) {}

BOOL CDesktopItemWnd::Create(CKivView* view, const RECT& rect) {
  const char* className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  return CWnd::Create(className, stack->title, WS_CHILD | WS_VISIBLE, rect, view, 0);
}

void CDesktopItemWnd::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client;
  GetClientRect(&client);
  stack->DrawThumbnail(dc, client, FALSE);
  ::EndPaint(m_hWnd, &paint);
}

void CDesktopItemWnd::RedrawStack() {
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  RECT client;
  GetClientRect(&client);
  stack->DrawThumbnail(dc, client, TRUE);
  ::ReleaseDC(m_hWnd, dc);
}

void CDesktopItemWnd::OnLButtonDown(UINT keys, CPoint point) {
  RECT inner;
  GetClientRect(&inner);
  ::InflateRect(&inner, -1, -1);
  CWnd* view = GetParent();
  if (!::PtInRect(&inner, point)) {
    // The outermost pixel starts a rubber band on the view.
    POINT at = point;
    ClientToScreen(&at);
    view->ScreenToClient(&at);
    view->SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(at.x, at.y));
    return;
  }
  CKivApp* app = KivApp();
  CKivDoc* doc = static_cast<CKivView*>(view)->GetDocument();
  if (!doc) return;
  const UINT modifiers = keys & (MK_SHIFT | MK_CONTROL | MK_RBUTTON | MK_MBUTTON);
  if (modifiers == 0) {
    doc->SelectOnly(stack);
    // The drag goes on in the main frame, which ends it.
    app->draggedStack = stack;
    if (app->m_pMainWnd) app->m_pMainWnd->SetCapture();
  } else if (modifiers == MK_CONTROL) {
    if (stack->selectionOrder == 0) {
      doc->AddToSelection(stack);
    } else {
      doc->Deselect(stack);
    }
  } else if (modifiers == MK_SHIFT) {
    doc->SelectRange(stack);
  }
}

void CDesktopItemWnd::OnLButtonDblClk(UINT, CPoint) {
  // The command may rebuild the view and this window with it: nothing
  // follows it here.
  if (CKivDoc* doc = static_cast<CKivView*>(GetParent())->GetDocument()) doc->DoProperties();
}

void CDesktopItemWnd::OnRButtonDown(UINT, CPoint point) {
  CKivView* view = static_cast<CKivView*>(GetParent());
  CKivDoc* doc = view->GetDocument();
  if (!doc) return;
  doc->SelectOnly(stack);
  CMenu menu;
  if (!menu.LoadMenu(IDR_STACK_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  CWnd* mainWnd = KivApp()->m_pMainWnd;
  if (!popup || !mainWnd) return;
  // Drawn with the toolbar's images through the main window's owner-draw
  // messages; the menu itself stays with menu.
  CIconMenu icons;
  icons.Attach(popup->m_hMenu);
  icons.LoadFromResource(IDR_MAINFRAME);
  POINT at = point;
  ClientToScreen(&at);
  // The command is posted: it may remove this window.
  const UINT command = ::TrackPopupMenu(popup->m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y,
                                        0, mainWnd->m_hWnd, nullptr);
  if (command) mainWnd->PostMessage(WM_COMMAND, command, 0);
}

BEGIN_MESSAGE_MAP(CDesktopItemWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()
