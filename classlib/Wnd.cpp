/*
 * Ties CWnd objects to window handles and carries messages from the system to the objects'
 * handlers. CreateEx sets a thread hook that attaches and subclasses the new window before its
 * first message; SubclassWindow does the same for an existing one. AfxWndProc then finds the
 * object in the permanent map and calls WindowProc, which tries OnWndMsg and falls back to the
 * procedure saved in m_pfnSuper. Handlers reach that fallback through Default, which reads the
 * thread's current message. WM_NCDESTROY undoes the tie and ends with PostNcDestroy, where an
 * object may delete itself.
 */
#include "Wnd.h"

#include <cstdio>
#include <unordered_map>

#include "Dc.h"
#include "Exceptions.h"
#include "HandleMap.h"
#include "Menu.h"
#include "MessageBoxSeam.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// Where a window's default processing goes when its object is gone.
const char kSuperProperty[] = "ClasslibSuperProc";

// Built at first use, so a CWnd constructed during static initialization can already rely on it.
// The map does not own its objects.
std::unordered_map<HWND, CWnd*>& permanentMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

bool windowAlive(HWND hWnd) { return ::IsWindow(hWnd) != FALSE; }

TemporaryHandleMap<CWnd, HWND>& temporaryMap() {
  static TemporaryHandleMap<CWnd, HWND> map(&CWnd::m_hWnd, windowAlive);
  return map;
}

// The message being handled, for Default(); saved around nested messages.
thread_local MSG currentMessage;

// Window creation in progress on this thread.
thread_local CWnd* creatingWnd = nullptr;
thread_local HHOOK creationHook = nullptr;

// What a window procedure answers when its handler failed.
LRESULT failedResult(UINT message) {
  // -1 makes CreateWindowEx destroy the window and return null. For WM_NCCREATE the 0 below stops
  // the creation as well.
  if (message == WM_CREATE) return -1;
  return 0;
}

void reportException(CException* e) {
  char text[256] = "";
  // An exception without text is dropped silently; it is deleted in either case.
  if (e->GetErrorMessage(text, sizeof text) && text[0])
    ShowMessageBox({nullptr, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION, -1});
  e->Delete();
}

void subclass(CWnd* wnd, HWND hWnd) {
  auto old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // If the window already runs AfxWndProc, saving that as the default procedure would make default
  // processing call itself without end. The property keeps a second copy for messages that arrive
  // when no object is attached.
  if (old != &AfxWndProc) {
    wnd->m_pfnSuper = old;
    ::SetPropA(hWnd, kSuperProperty, reinterpret_cast<HANDLE>(old));
  }
}

// Runs inside CreateWindowEx. The system reports HCBT_CREATEWND before it sends the window any
// message, so attaching and subclassing here lets the object see even WM_NCCREATE.
LRESULT CALLBACK creationHookProc(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK hook = creationHook;
  if (code == HCBT_CREATEWND && creatingWnd) {
    CWnd* wnd = creatingWnd;
    // Cleared at once, so that another window created on this thread is not tied to the same
    // object; AfxUnhookWindowCreate also reads the null as success.
    creatingWnd = nullptr;
    auto hWnd = reinterpret_cast<HWND>(wParam);
    wnd->Attach(hWnd);
    subclass(wnd, hWnd);
    LRESULT result = ::CallNextHookEx(hook, code, wParam, lParam);
    ::UnhookWindowsHookEx(hook);
    creationHook = nullptr;
    return result;
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

// The window's object is done with it: give the window back its own
// procedure, forget the object, end the program with its main window.
void finishNcDestroy(CWnd* wnd, HWND hWnd) {
  // If other code has subclassed the window since, its procedure stays in place; overwriting it
  // would cut that code out of the chain.
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &AfxWndProc &&
      wnd->m_pfnSuper)
    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
  ::RemovePropA(hWnd, kSuperProperty);
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == wnd) {
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // Detach must come before PostNcDestroy: if that deletes the object while it is still in the
  // map, the destructor would try to destroy the window again. Nothing may touch wnd after the
  // call.
  wnd->Detach();
  try {
    wnd->PostNcDestroy();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

}  // namespace

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  // The window has no object, for example after Detach without UnsubclassWindow. Its messages go
  // on to the original procedure kept in the property, or to DefWindowProc when there is none.
  if (!wnd) {
    auto super = reinterpret_cast<WNDPROC>(::GetPropA(hWnd, kSuperProperty));
    return super ? ::CallWindowProcA(super, hWnd, message, wParam, lParam)
                 : ::DefWindowProcA(hWnd, message, wParam, lParam);
  }
  // A handler may send further messages that come through here before it returns. Restoring the
  // saved copy lets a later Default() in the outer handler still pass on the outer message.
  MSG saved = currentMessage;
  currentMessage = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
  LRESULT result;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    result = failedResult(message);
    reportException(e);
  } catch (...) {
    result = failedResult(message);
  }
  currentMessage = saved;
  // Comes after the handlers, so WM_NCDESTROY itself still gets its default processing through
  // m_pfnSuper. The result is a local and outlives the object.
  if (message == WM_NCDESTROY) finishNcDestroy(wnd, hWnd);
  return result;
}

void AfxHookWindowCreate(CWnd* wnd) {
  creatingWnd = wnd;
  // A hook that is still set is reused; just the waiting object changes.
  if (!creationHook)
    creationHook = ::SetWindowsHookExA(WH_CBT, creationHookProc, nullptr, ::GetCurrentThreadId());
}

BOOL AfxUnhookWindowCreate() {
  // The hook procedure empties creatingWnd when it takes the object, so a pointer left here means
  // no window was tied to it. Clearing it keeps the thread's next window from getting this object
  // by mistake.
  BOOL hooked = creatingWnd == nullptr;
  creatingWnd = nullptr;
  if (creationHook) {
    ::UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
  }
  return hooked;
}

BOOL AfxRegisterClass(WNDCLASSA* wndClass) {
  WNDCLASSA existing;
  // The name alone decides: a class already registered under it is kept, and its other settings
  // are not compared.
  if (::GetClassInfoA(wndClass->hInstance, wndClass->lpszClassName, &existing)) return TRUE;
  return ::RegisterClassA(wndClass) != 0;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static thread_local char name[96];
  // The name spells out every setting, so equal arguments find the class already registered. With
  // 16 hex digits a pointer and 8 for the style it takes 85 characters, which fits the 96. The
  // buffer belongs to the thread and the next call overwrites it, so a caller that keeps the name
  // must copy it.
  std::snprintf(name, sizeof name, "Classlib:%p:%x:%p:%p:%p",
                static_cast<void*>(AfxGetInstanceHandle()), classStyle,
                static_cast<void*>(cursor), static_cast<void*>(background),
                static_cast<void*>(icon));
  WNDCLASSA wc = {};
  wc.style = classStyle;
  // Subclassing later saves this procedure in m_pfnSuper, which makes it the default processing
  // for these windows.
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  return AfxRegisterClass(&wc) ? name : nullptr;
}

// The handle map.

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

CWnd::~CWnd() {
  // A temporary wrapper is not in the permanent map, so its end leaves the window alone. The
  // derived part of the object is already gone here, so virtual calls made during the destruction
  // reach CWnd's own versions; a class that needs its overrides must destroy the window earlier.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  auto found = permanentMap().find(hWnd);
  return found == permanentMap().end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  CWnd* wnd = FromHandlePermanent(hWnd);
  return wnd ? wnd : temporaryMap().wrap(hWnd);
}

BOOL CWnd::Attach(HWND hWnd) {
  // Keeps the tie one to one: a null handle, an object that already has a window and a window that
  // already has an object are all refused.
  if (!hWnd || m_hWnd || FromHandlePermanent(hWnd)) return FALSE;
  // From now on FromHandle must answer with this object and not with an earlier wrapper.
  temporaryMap().forget(hWnd);
  m_hWnd = hWnd;
  permanentMap()[hWnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd) {
    auto found = permanentMap().find(hWnd);
    // A wrapper can hold the same handle as an attached object; it must not remove that object's
    // entry.
    if (found != permanentMap().end() && found->second == this) permanentMap().erase(found);
  }
  m_hWnd = nullptr;
  return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  subclass(this, hWnd);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // The procedure goes back while m_hWnd is still set, since Detach clears it.
  if (m_pfnSuper)
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  ::RemovePropA(m_hWnd, kSuperProperty);
  m_pfnSuper = nullptr;
  return Detach();
}

// Creation and destruction.

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // Without a class name the window gets an arrow cursor, double clicks and the window colour. A
  // system colour stands in for a brush as its index plus one, so that index 0 is not mistaken for
  // no brush.
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  }
  return cs.lpszClass != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                    LPVOID param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCTA cs = {};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = menuOrId;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    // No window will ever send WM_NCDESTROY, so the last call is made here. An object that deletes
    // itself in it is gone when the caller sees FALSE.
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // After a failed WM_CREATE, PostNcDestroy may have deleted this object. The test below therefore
  // checks hWnd first and reads m_hWnd only when a window exists.
  AfxUnhookWindowCreate();
  // A window that failed in WM_CREATE has been destroyed and detached.
  return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param) {
  // The rectangle becomes a position and a size: left 10 and right 110 give x 10 and width 100.
  // For a child window the menu argument carries the control's id.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top,
                  parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND hWnd = m_hWnd;
  // Asked before the call, because WM_NCDESTROY takes the object out of the map.
  const bool permanent = FromHandlePermanent(hWnd) == this;
  BOOL result = ::DestroyWindow(hWnd);
  // A window attached without subclassing sees no WM_NCDESTROY.
  if (!permanent || m_hWnd == hWnd) Detach();
  return result;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Message processing.

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Commands and notifications are matched by id and code as well as by message, so they take
  // their own virtual routes. FALSE from either sends the message on to default processing.
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT notifyResult = 0;
    if (!OnNotify(wParam, lParam, &notifyResult)) return FALSE;
    *result = notifyResult;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message);
  if (!entry) return FALSE;
  // The result starts at 0, which is the answer for handlers that return nothing.
  MessageCall call = {message, wParam, lParam, 0};
  entry->pfn(this, call);
  *result = call.result;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  // Repeats the message as it arrived; changes a handler made to its own arguments are not seen.
  return DefWindowProc(currentMessage.message, currentMessage.wParam, currentMessage.lParam);
}

namespace {

// Records what an update handler decided for a command that came without
// a control (a menu item or an accelerator).
class CommandStateProbe : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    m_bEnabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(const char*) override {}
  BOOL m_bEnabled = TRUE;
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  int code = HIWORD(wParam);
  auto control = reinterpret_cast<HWND>(lParam);
  if (!control) {
    // Id 0 names no command and is left to default processing.
    if (id == 0) return FALSE;
    // The user interface may be out of date: ask the update handler first
    // and drop a command it has disabled.
    CommandStateProbe state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // The probe starts enabled, so a command without an update handler goes through. TRUE reports
    // a disabled command as handled, which ends it here.
    if (!state.m_bEnabled) return TRUE;
    // A menu sends code 0 and an accelerator 1; both become the one code that command entries are
    // looked up with.
    code = CN_COMMAND;
  } else if (CWnd* child = FromHandlePermanent(control)) {
    LRESULT ignored = 0;
    // The control's own object is asked first; the parent's handlers get the command if it
    // declines.
    if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  // The id is taken from the header, and wParam is ignored.
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  const AFX_MSGMAP_ENTRY* entry =
      FindCommandEntry(MSGMAP_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
  if (!entry) return FALSE;
  MessageCall call = {WM_NOTIFY, header->idFrom, lParam, 0};
  entry->pfn(this, call);
  *result = call.result;
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_COMPAREITEM()
  ON_WM_DELETEITEM()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_QUERY3DCONTROLS, OnQuery3dControls)
END_MESSAGE_MAP()

namespace {

bool isDialogWindow(HWND hWnd) {
  char name[16] = "";
  ::GetClassNameA(hWnd, name, sizeof name);
  // This is the system's class name for dialog boxes. A longer name is cut to 15 characters and
  // still cannot match.
  return lstrcmpA(name, "#32770") == 0;
}

}  // namespace

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor) {
  CWinApp* app = AfxGetApp();
  HBRUSH brush = app ? app->GetDialogBrush() : nullptr;
  // Edit fields, list boxes and windows that are not dialogs keep their default colours. The brush
  // stays the application's, which deletes it in its destructor, so a caller must not.
  if (brush && isDialogWindow(m_hWnd) &&
      (ctlColor == CTLCOLOR_DLG || ctlColor == CTLCOLOR_MSGBOX || ctlColor == CTLCOLOR_STATIC ||
       ctlColor == CTLCOLOR_BTN)) {
    dc->SetBkColor(app->GetDialogBkColor());
    dc->SetTextColor(app->GetDialogTextColor());
    return brush;
  }
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (item->CtlType == ODT_MENU) {
    // For a menu item, hwndItem holds the menu's handle and not a window's.
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem))) {
      menu->DrawItem(item);
      return;
    }
  } else if (CWnd* child = FromHandlePermanent(item->hwndItem)) {
    LRESULT result = 0;
    if (child->OnChildNotify(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item),
                             &result))
      return;
  }
  Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  if (item->CtlType == ODT_MENU) {
    // This message carries no menu handle, so the menu is searched for by item id and data first,
    // then by id alone.
    CMenu* menu = CMenu::FindPermanentWithOwnerDrawnItem(item->itemID, item->itemData);
    if (!menu) menu = CMenu::FindPermanentWithItem(item->itemID);
    if (menu) {
      menu->MeasureItem(item);
      return;
    }
  } else if (CWnd* child = FromHandlePermanent(::GetDlgItem(m_hWnd, id))) {
    LRESULT result = 0;
    if (child->OnChildNotify(WM_MEASUREITEM, static_cast<WPARAM>(id),
                             reinterpret_cast<LPARAM>(item), &result))
      return;
  }
  Default();
}

int CWnd::OnCompareItem(int id, LPCOMPAREITEMSTRUCT item) {
  if (CWnd* child = FromHandlePermanent(item->hwndItem)) {
    LRESULT result = 0;
    if (child->OnChildNotify(WM_COMPAREITEM, static_cast<WPARAM>(id),
                             reinterpret_cast<LPARAM>(item), &result))
      return static_cast<int>(result);
  }
  return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int id, LPDELETEITEMSTRUCT item) {
  // Sent for items being removed, which lets the control's object release what it keeps for them.
  // If there is no object or it declines, default processing follows.
  if (CWnd* child = FromHandlePermanent(item->hwndItem)) {
    LRESULT result = 0;
    if (child->OnChildNotify(WM_DELETEITEM, static_cast<WPARAM>(id),
                             reinterpret_cast<LPARAM>(item), &result))
      return;
  }
  Default();
}
