// The common tree control.
#pragma once
#include "Wnd.h"

#include <commctrl.h>

// Holds no state of its own; everything is kept by the control. An HTREEITEM is valid only until
// its item is deleted.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The defaults append the item at the top level. Both image numbers index the list given to
  // SetImageList, and a failure returns null.
  HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const char* text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetCount() const;
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  BOOL SortChildren(HTREEITEM item);
  // Has no effect on an item without children.
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item);
  HIMAGELIST SetImageList(HIMAGELIST list, int kind);
};
