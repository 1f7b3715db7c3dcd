/*
 * Looks up handlers in chained message maps and runs command and update handlers. A lookup starts
 * at the object's own class and follows pfnGetBaseMap towards the root, so the first match, the
 * most derived one, wins. For user interface updates, DoUpdate sends a CCmdUI through OnCmdMsg,
 * and the handler calls back into it to change a menu item or control. m_bEnableChanged and
 * m_bContinueRouting carry the handler's outcome back to the caller.
 */
#include "CmdTarget.h"

#include "Menu.h"
#include "Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{MSGMAP_END, 0, 0, 0, 0, 0, nullptr, nullptr}};
  // The root map has no base function and only the end entry, so an unsuccessful walk stops here.
  static const AFX_MSGMAP messageMap = {nullptr, entries};
  return &messageMap;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != MSGMAP_END; ++e) {
      if (e->kind == MSGMAP_MESSAGE && message >= e->nMessage && message <= e->nLastMessage)
        return e;
      // A number still 0 must be skipped, or it would match message 0, WM_NULL.
      if (e->kind == MSGMAP_REGISTERED && *e->pMessageId != 0 && *e->pMessageId == message)
        return e;
    }
  }
  return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindCommandEntry(UINT kind, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != MSGMAP_END; ++e) {
      // Update entries hold code 0 while the caller passes -1 as the code, so for them only the id
      // range counts.
      if (e->kind == kind && (kind == MSGMAP_UPDATE_UI || e->nCode == code) && id >= e->nID &&
          id <= e->nLastID)
        return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const bool update = nCode == CN_UPDATE_COMMAND_UI;
  const AFX_MSGMAP_ENTRY* entry =
      FindCommandEntry(update ? MSGMAP_UPDATE_UI : MSGMAP_COMMAND, static_cast<UINT>(nCode), nID);
  if (!entry) return FALSE;
  // A query only: the handler is reported and not run.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    return TRUE;
  }
  // Handler thunks read the command id from wParam and an update handler's CCmdUI from lParam.
  MessageCall call = {WM_COMMAND, nID, reinterpret_cast<LPARAM>(pExtra), 0};
  if (!update) {
    entry->pfn(this, call);
    return TRUE;
  }
  auto* cmdUI = static_cast<CCmdUI*>(pExtra);
  // Cleared before each handler, since the same CCmdUI may have passed another target. A handler
  // that calls ContinueRouting makes the result FALSE, as if nothing had handled the update.
  cmdUI->m_bContinueRouting = FALSE;
  entry->pfn(this, call);
  return !cmdUI->m_bContinueRouting;
}

CCmdUI::CCmdUI()
    : m_nID(0),
      m_nIndex(0),
      m_pMenu(nullptr),
      m_pSubMenu(nullptr),
      m_pOther(nullptr),
      m_nIndexMax(0),
      m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE) {}

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    // Keep the focus out of a control that goes grey.
    if (!on && ::GetFocus() == m_pOther->m_hWnd) {
      HWND parent = ::GetParent(m_pOther->m_hWnd);
      if (parent) ::SendMessageA(parent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(on);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && (::SendMessageA(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
    ::SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  }
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const char* text) {
  if (m_pMenu) {
    // ModifyMenu replaces the item's flags along with its text, so the present grey, check and
    // break flags are read first and passed back.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) &
                 (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (m_nID == 0 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // After ContinueRouting, handled is FALSE although a handler ran; m_bEnableChanged then protects
  // the state that handler set.
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr};
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
