/*
 * Implements bars that sit as child windows in a frame. CreateBar makes the window and registers
 * the bar with its parent frame; OnDestroy, or the destructor if the window still exists, takes it
 * out again. SetBarStyle creates or switches the tool tip window, whose requests for text come
 * back through OnNotify and are answered from the string table. OnUpdateCmdUI offers each child
 * window's command to the target so that update handlers can set its state.
 */
#include "ControlBar.h"

#include "DocView.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

namespace {

// The state of a child window of a bar while its command's update handler runs.
class ChildCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    HWND child = m_pOther->m_hWnd;
    // A disabled window that kept the focus would swallow keyboard input, so the focus goes to the
    // bar first.
    if (!on && ::GetFocus() == child) ::SetFocus(::GetParent(child));
    ::EnableWindow(child, on);
  }
  void SetCheck(int check) override {
    // Only windows that report themselves as buttons get BM_SETCHECK; other window classes may use
    // that message number differently.
    if (::SendMessageA(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
      ::SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  }
  void SetText(const char* text) override { ::SetWindowTextA(m_pOther->m_hWnd, text); }
};

// True for push buttons, default or not; check boxes, edit fields and the like don't report these
// codes.
bool isPushButton(HWND wnd) {
  const UINT code = static_cast<UINT>(::SendMessageA(wnd, WM_GETDLGCODE, 0, 0));
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

UINT AfxToolTipId(NMHDR* header) {
  // uFlags comes after the text buffer, whose size differs between the ANSI and wide structures,
  // so it must be read through the matching type.
  const UINT flags = header->code == TTN_NEEDTEXTA ? reinterpret_cast<NMTTDISPINFOA*>(header)->uFlags
                                                   : reinterpret_cast<NMTTDISPINFOW*>(header)->uFlags;
  // With this flag idFrom holds the tool's window handle rather than its id.
  if (flags & TTF_IDISHWND) return static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
  return static_cast<UINT>(header->idFrom);
}

void AfxSetToolTipText(NMHDR* header, const char* text) {
  if (header->code == TTN_NEEDTEXTA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // The text goes into the notification's own buffer, so it outlives the caller's string; longer
    // text is cut to fit with its terminator.
    lstrcpynA(info->szText, text, sizeof info->szText);
    info->lpszText = info->szText;
  } else {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, info->szText, sizeof info->szText / sizeof info->szText[0]);
    info->lpszText = info->szText;
  }
}

BOOL AfxAnswerToolTipText(NMHDR* header) {
  if (!header || (header->code != TTN_NEEDTEXTA && header->code != TTN_NEEDTEXTW)) return FALSE;
  const UINT id = AfxToolTipId(header);
  CString text;
  if (id && text.LoadString(id)) {
    // The tip is the part after the line break: "Opens a file\nOpen" shows Open. A string without
    // a break gives an empty tip.
    const int end = text.Find('\n');
    text = end >= 0 ? text.Mid(end + 1) : CString();
  }
  AfxSetToolTipText(header, text);
  return TRUE;
}

CControlBar::CControlBar() : m_dwStyle(0), m_dwDockStyle(0), m_hWndToolTip(nullptr) {}

void CControlBar::SetBarStyle(DWORD style) {
  m_dwStyle = style & CBRS_ALL;
  syncToolTips();
}

void CControlBar::syncToolTips() {
  // Without a window there is nothing to attach tips to.
  if (!m_hWnd) return;
  const bool wanted = (m_dwStyle & CBRS_TOOLTIPS) != 0;
  if (wanted && !m_hWndToolTip) {
    m_hWndToolTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                      m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    // Children are registered only when the tip window is first made, so the ones to be covered
    // here must exist by then.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && m_hWndToolTip;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::GetDlgCtrlID(child) <= 0) continue;
      TTTOOLINFOA tool = {};
      // The structure up to lpszText, a size that both older and newer common controls accept.
      tool.cbSize = TTTOOLINFOA_V1_SIZE;
      // Each tool is identified by its window handle, and the tip control watches the mouse over
      // it by itself, with no messages relayed to it.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = m_hWnd;
      tool.uId = reinterpret_cast<UINT_PTR>(child);
      // Text is requested when a tip is needed; the request goes to the bar and arrives in
      // OnNotify.
      tool.lpszText = LPSTR_TEXTCALLBACKA;
      ::SendMessageA(m_hWndToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  // Switching tips off keeps the window and its tools, so switching them on again only reactivates
  // it.
  if (m_hWndToolTip) ::SendMessageA(m_hWndToolTip, TTM_ACTIVATE, wanted ? TRUE : FALSE, 0);
}

BOOL CControlBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // The second test matters before tips exist, when a null sender would equal the null handle.
  if (header && header->hwndFrom == m_hWndToolTip && m_hWndToolTip) {
    if (AfxAnswerToolTipText(header)) {
      *result = 0;
      return TRUE;
    }
    if (header->code == TTN_SHOW && (m_dwStyle & CBRS_FLYBY)) {
      // The fly-by prompt: the first line of the tool's command string.
      if (CFrameWnd* frame = GetParentFrame())
        frame->SetMessageText(static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom))));
    } else if (header->code == TTN_POP && (m_dwStyle & CBRS_FLYBY)) {
      if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    }
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CControlBar::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    // Static controls commonly have the id -1, which can also appear as 0xFFFF; such children
    // carry no command.
    if (id <= 0 || id == 0xFFFF) continue;
    ChildCmdUI state;
    state.m_nID = static_cast<UINT>(id);
    state.m_pOther = CWnd::FromHandle(child);
    if (target->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    if (!disableIfNoHandler || !isPushButton(child)) continue;
    AFX_CMDHANDLERINFO info = {nullptr};
    // With info passed, the command handler is only looked for, not run; the button is enabled
    // exactly when one is found.
    state.Enable(target->OnCmdMsg(state.m_nID, CN_COMMAND, &state, &info));
  }
}

CControlBar::~CControlBar() {
  // Takes effect only if the bar still has its window; the frame would otherwise keep a pointer to
  // a deleted object.
  if (CFrameWnd* frame = GetParentFrame()) frame->RemoveControlBar(this);
}

CFrameWnd* CControlBar::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // Finds only windows with a lasting CWnd object, and the class test below makes the cast valid.
  // A bar in a dialog, for example, has no parent frame.
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  return parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
}

BOOL CControlBar::CreateBar(DWORD exStyle, const char* className, DWORD style, DWORD controlStyle, CWnd* parent,
                            UINT id) {
  // The CBRS bits are kept here and masked out of the window style below, where Windows would read
  // them as its own. This replaces a style set before creation.
  m_dwStyle = style & CBRS_ALL;
  if (!CreateEx(exStyle, className, nullptr, (style & ~CBRS_ALL) | controlStyle | WS_CHILD, 0, 0, 0, 0,
                parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  // Must follow creation, since GetParentFrame finds the frame through m_hWnd.
  if (CFrameWnd* frame = GetParentFrame()) frame->AddControlBar(this);
  return TRUE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  RECT r = {};
  if (m_hWnd) GetWindowRect(&r);
  // Only the bar's thickness is measured: a 200 by 30 window gives 32767 by 30 when horizontal and
  // 200 by 32767 otherwise. Without a window the thickness is 0.
  return horizontal ? CSize(32767, r.bottom - r.top) : CSize(r.right - r.left, 32767);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  if (target) UpdateDialogControls(target, disableIfNoHandler);
}

void CControlBar::OnDestroy() {
  // The tip is a popup, which Windows ties to the top-level window rather than to a child, so it
  // would outlast the bar if not destroyed here.
  if (m_hWndToolTip) ::DestroyWindow(m_hWndToolTip);
  m_hWndToolTip = nullptr;
  if (CFrameWnd* frame = GetParentFrame()) frame->RemoveControlBar(this);
  CWnd::OnDestroy();
}

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()
