/*
 * Wraps the Windows tree view. Items, texts and values live in the control; the methods pass an
 * item handle or a filled structure in a message to m_hWnd, so Create must have succeeded first.
 * Moving between items goes through the helper next, where only the TVGN code differs.
 */
#include "TreeCtrl.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Registers the tree view's window class, without which the creation below would fail.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  return CWnd::Create(WC_TREEVIEWA, nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  // The mask tells the control which fields to read; one set without its flag would be ignored.
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

namespace {

// Returns null when there is no such item, which is how a walk over children or siblings ends.
HTREEITEM next(const CTreeCtrl* tree, UINT code, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(
      ::SendMessageA(tree->m_hWnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

// The root, like the selected item, is found without a starting item, hence the null.
HTREEITEM CTreeCtrl::GetRootItem() const { return next(this, TVGN_ROOT, nullptr); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const { return next(this, TVGN_CHILD, item); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return next(this, TVGN_NEXT, item); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return next(this, TVGN_PARENT, item); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return next(this, TVGN_CARET, nullptr); }

// Looks for an actual child, so children that are still to be inserted do not count.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Room for 259 characters and the terminator. Starting empty means that a failed request does
  // not return stray bytes.
  char text[260] = "";
  TVITEMA data = {};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = sizeof text;
  ::SendMessageA(m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  return CString(text);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
  TVITEMA data = {};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = const_cast<char*>(text);
  return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&data)));
}

// Returns 0 if the request fails, which looks the same as a stored 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA data = {};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  ::SendMessageA(m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  return static_cast<DWORD_PTR>(data.lParam);
}

// The control keeps the value without interpreting it. If it is a pointer, deleting the item does
// not free the target.
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR value) {
  TVITEMA data = {};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  data.lParam = static_cast<LPARAM>(value);
  return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&data)));
}

UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(::SendMessageA(m_hWnd, TVM_GETCOUNT, 0, 0)); }

// Takes the item's descendants along, so their handles become invalid too.
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

// TVI_ROOT stands for the whole tree here, not for the first item.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }

// Sorts only the direct children, alphabetically; deeper levels keep their order.
BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)));
}

// The code is one of the TVE values, such as TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

// A null item clears the selection.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

// Returns the list previously set for this kind. The control does not destroy image lists, so both
// remain the caller's to free.
HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST list, int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}
