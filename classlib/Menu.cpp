/*
 * Wraps Win32 menus and keeps a map from each attached handle to its CMenu. Attach enters the
 * object in that map and Detach takes it out, so FromHandle can return the real object, with its
 * overridden drawing methods, before falling back to a temporary wrapper. The two Find methods
 * walk the same map to learn which attached menu an item belongs to. The remaining methods mostly
 * pass m_hMenu on to Win32.
 */
#include "Menu.h"

#include <unordered_map>

#include "HandleMap.h"
#include "WinApp.h"
#include "Wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

std::unordered_map<HMENU, CMenu*>& permanentMenus() {
  static std::unordered_map<HMENU, CMenu*> map;
  return map;
}

bool menuAlive(HMENU menu) { return ::IsMenu(menu) != FALSE; }

bool hasItem(HMENU menu, UINT itemId) {
  // Searching by command also looks into sub-menus, so a menu bar matches an item of one of its
  // pop-ups. A result of -1 means no such item.
  if (::GetMenuState(menu, itemId, MF_BYCOMMAND) != static_cast<UINT>(-1)) return true;
  return false;
}

}  // namespace

// Does nothing for a temporary wrapper, whose m_hMenu the handle map clears first.
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  auto found = permanentMenus().find(menu);
  return found == permanentMenus().end() ? nullptr : found->second;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  static TemporaryHandleMap<CMenu, HMENU> map(&CMenu::m_hMenu, menuAlive);
  CMenu* permanent = FromHandlePermanent(menu);
  return permanent ? permanent : map.wrap(menu);
}

CMenu* CMenu::FindPermanentWithItem(UINT itemId) {
  // The map has no set order, so if several attached menus have the item, which one is returned is
  // not fixed.
  for (auto& entry : permanentMenus())
    if (hasItem(entry.first, itemId)) return entry.second;
  return nullptr;
}

namespace {

// Looks at this menu's own items by position and does not descend into sub-menus, unlike hasItem.
bool holdsOwnerDrawnItem(HMENU menu, UINT itemId, ULONG_PTR itemData) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) || !(info.fType & MFT_OWNERDRAW)) continue;
    if (info.dwItemData != itemData) continue;
    // A pop-up item is identified by its sub-menu handle, cut to the 32 bits that itemId can hold.
    const UINT id = info.hSubMenu ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.hSubMenu)) : info.wID;
    if (id == itemId || info.wID == itemId) return true;
  }
  return false;
}

}  // namespace

CMenu* CMenu::FindPermanentWithOwnerDrawnItem(UINT itemId, ULONG_PTR itemData) {
  for (auto& entry : permanentMenus())
    if (holdsOwnerDrawnItem(entry.first, itemId, itemData)) return entry.second;
  return nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
  // An object that already holds a menu refuses another, so Detach or DestroyMenu must come first.
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  permanentMenus()[menu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  if (menu) {
    auto found = permanentMenus().find(menu);
    // Another CMenu may since have attached the same handle and replaced the entry; that entry
    // must stay.
    if (found != permanentMenus().end() && found->second == this) permanentMenus().erase(found);
  }
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach runs first, so the map no longer lists the handle when it dies.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEA(id)); }

BOOL CMenu::LoadMenu(const char* name) {
  return Attach(::LoadMenuA(AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_MENU)), name));
}

// An item without a sub-menu gives a null handle, for which FromHandle returns null.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }

UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

UINT CMenu::GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  // The first call only measures, without the terminator; the second passes one more to make room
  // for it. For "Open" that is 4, then 5.
  int length = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
  if (length <= 0) {
    text.Empty();
    return 0;
  }
  ::GetMenuStringA(m_hMenu, id, text.GetBufferSetLength(length), length + 1, flags);
  text.ReleaseBuffer();
  return text.GetLength();
}

UINT CMenu::CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }

// Returns the previous state; for a missing item Win32's -1 becomes 0xFFFFFFFF.
UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable));
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  return ::AppendMenuA(m_hMenu, flags, id, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const char* text) {
  return ::InsertMenuA(m_hMenu, position, flags, id, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, const char* text) {
  return ::ModifyMenuA(m_hMenu, position, flags, id, text);
}

// Takes the item out but leaves its sub-menu alive, whereas DeleteMenu destroys the sub-menu too.
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

// Empty defaults: a class with owner-drawn items overrides both, or nothing is drawn or measured
// here.
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
