// Menus. A CMenu owns its menu and destroys it when it goes (unless
// Detach gave it away); FromHandle wrappers (sub-menus, a window's menu)
// own nothing. An attached CMenu draws its owner-drawn items.
#pragma once
#include <windows.h>

#include "CString.h"
#include "Object.h"

class CWnd;

class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)

 public:
  CMenu() : m_hMenu(nullptr) {}
  ~CMenu() override;

  HMENU m_hMenu;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }

  static CMenu* FromHandle(HMENU menu);
  static CMenu* FromHandlePermanent(HMENU menu);
  // The attached menu that has an item with this command id.
  static CMenu* FindPermanentWithItem(UINT itemId);
  // The attached menu that itself holds the owner-drawn item a
  // WM_MEASUREITEM describes (by its item value; a pop-up item's id is its
  // sub-menu), or none.
  static CMenu* FindPermanentWithOwnerDrawnItem(UINT itemId, ULONG_PTR itemData);
  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL DestroyMenu();

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  // From the class library's resource module (AfxGetResourceHandle).
  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(const char* name);

  CMenu* GetSubMenu(int position) const;
  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  UINT GetMenuState(UINT id, UINT flags) const;
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  UINT CheckMenuItem(UINT id, UINT check);
  UINT EnableMenuItem(UINT id, UINT enable);
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

  // Owner-drawn items: called through the owner window's WM_DRAWITEM and
  // WM_MEASUREITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
};
