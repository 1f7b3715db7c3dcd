/*
 * Keeps the folder tree's names and numbers and moves them between the archive and the tree
 * control. Loaded entries wait in names and idWords until FillTree builds the tree; from then on
 * the tree holds the folders and Serialize writes from it. The entries form a flat list, parents
 * before their children, with two flag bits beside each number to restore the nesting.
 */
#include "FolderMgr.h"

#include <vector>

#include "KivApp.h"
#include "KivIds.h"
#include "MainFrame.h"

IMPLEMENT_SERIAL(CFolderMgr, CObject, 1)

namespace {

// Null until the application, its main frame and the tree's window all exist; callers take that as
// no tree yet.
CTreeCtrl* folderTree() {
  CMainFrame* frame = KivApp() ? KivApp()->GetMainFrame() : nullptr;
  CTreeCtrl* tree = frame ? frame->GetFolderTree() : nullptr;
  return tree && tree->m_hWnd ? tree : nullptr;
}

}  // namespace

CFolderMgr::CFolderMgr() : count(0), nextId(1) {}

void CFolderMgr::defaultNames(CStringArray& pieces) {
  CString list;
  list.LoadString(IDS_DEFAULT_FOLDERS);
  int start = 0;
  for (;;) {
    const int end = list.Find(';', start);
    if (end < 0) {
      // A closing semicolon adds no empty name, but two in a row inside the list do.
      if (start < list.GetLength()) pieces.Add(list.Mid(start));
      break;
    }
    pieces.Add(list.Mid(start, end - start));
    start = end + 1;
  }
}

void CFolderMgr::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CTreeCtrl* tree = folderTree();
    HTREEITEM root = tree ? tree->GetRootItem() : nullptr;
    if (root) {
      // The root is counted by the control but not written, since FillTree makes it anew.
      ar << static_cast<DWORD>(tree->GetCount() - 1);
      if (HTREEITEM first = tree->GetChildItem(root)) WriteSubtree(tree, first, ar);
      return;
    }
    // No tree shown yet: what was read goes back, or the default folders,
    // so that no folder is lost.
    if (count > 0) {
      ar << static_cast<DWORD>(count);
      // The words still carry their flags from loading, so the nesting is kept.
      for (int i = 0; i < count; ++i) ar << names[i] << idWords[i];
      return;
    }
    CStringArray defaults;
    defaultNames(defaults);
    ar << static_cast<DWORD>(defaults.GetSize());
    for (int i = 0; i < defaults.GetSize(); ++i)
      ar << defaults[i] << static_cast<DWORD>((i + 1) | (i + 1 == defaults.GetSize() ? kFolderLastSibling : 0));
    return;
  }
  names.RemoveAll();
  idWords.RemoveAll();
  DWORD n = 0;
  ar >> n;
  // Each entry takes at least five bytes: a count beyond the file is a lie.
  if (n > ar.GetFile()->GetLength()) AfxThrowArchiveException(CArchiveException::endOfFile);
  for (DWORD i = 0; i < n; ++i) {
    CString name;
    DWORD word = 0;
    ar >> name >> word;
    names.Add(name);
    idWords.Add(word);
    const int id = static_cast<int>(word & kFolderIdMask);
    // Keeps nextId above every number read: 1, 4 and 2 leave it at 5 or more.
    if (id + 1 > nextId) nextId = id + 1;
  }
  count = static_cast<int>(n);
}

// Writes each folder, then all below it, then its next sibling. A with child B, followed by C,
// gives A with the children flag, B as last sibling and C as last sibling. The flags come from the
// tree's present shape, as the items hold bare numbers.
void CFolderMgr::WriteSubtree(CTreeCtrl* tree, HTREEITEM first, CArchive& ar) {
  for (HTREEITEM item = first; item; item = tree->GetNextSiblingItem(item)) {
    HTREEITEM child = tree->GetChildItem(item);
    DWORD word = static_cast<DWORD>(tree->GetItemData(item));
    if (!tree->GetNextSiblingItem(item)) word |= kFolderLastSibling;
    if (child) word |= kFolderHasChildren;
    ar << tree->GetItemText(item) << word;
    if (child) WriteSubtree(tree, child, ar);
  }
}

void CFolderMgr::FillTree() {
  CString rootName;
  rootName.LoadString(IDS_ROOT_FOLDER);
  CTreeCtrl* tree = folderTree();
  // A tree that already has a root is left alone, as it may hold newer folders than the loaded
  // list.
  if (tree && tree->GetRootItem()) return;
  KivApp()->SetFrameTitle(rootName);
  if (!tree) return;
  tree->DeleteAllItems();
  HTREEITEM root = tree->InsertItem(rootName, 2, 2);
  tree->SetItemData(root, 0);
  if (count == 0) {
    CStringArray defaults;
    defaultNames(defaults);
    for (int i = 0; i < defaults.GetSize(); ++i) {
      HTREEITEM item = tree->InsertItem(defaults[i], 0, 1, root);
      tree->SetItemData(item, static_cast<DWORD_PTR>(i + 1));
    }
    nextId = static_cast<int>(defaults.GetSize()) + 1;
  } else {
    // The top of the stack is the folder that takes the next entry. Once the last top-level branch
    // is complete the stack is empty, and any further entries are ignored.
    std::vector<HTREEITEM> parents{root};
    for (int i = 0; i < count && !parents.empty(); ++i) {
      HTREEITEM item = tree->InsertItem(names[i], 0, 1, parents.back());
      const DWORD word = idWords[i];
      tree->SetItemData(item, word & kFolderIdMask);
      // The pop must come before the push: a last sibling with children first retires its parent,
      // then becomes the parent itself. The other way round it would remove itself.
      if (word & kFolderLastSibling) parents.pop_back();
      if (word & kFolderHasChildren) parents.push_back(item);
    }
    names.RemoveAll();
    idWords.RemoveAll();
    // From here the tree is the only holder, and a zero count marks the list as used up.
    count = 0;
  }
  tree->SortChildren(root);
  tree->Expand(root, TVE_EXPAND);
}

// Searches depth first from item through its later siblings and returns the first match; a null
// item gives null.
HTREEITEM CFolderMgr::FindItem(CTreeCtrl* tree, HTREEITEM item, int id) {
  for (; item; item = tree->GetNextSiblingItem(item)) {
    if (static_cast<int>(tree->GetItemData(item)) == id) return item;
    if (HTREEITEM found = FindItem(tree, tree->GetChildItem(item), id)) return found;
  }
  return nullptr;
}

// Number 0 is the root and is answered without the tree. Other numbers give an empty name when
// they are not found or the tree does not exist yet.
CString CFolderMgr::GetFolderName(int id) {
  CString name;
  if (id == 0) {
    name.LoadString(IDS_ROOT_FOLDER);
    return name;
  }
  CTreeCtrl* tree = folderTree();
  HTREEITEM item = tree ? FindItem(tree, tree->GetRootItem(), id) : nullptr;
  return item ? tree->GetItemText(item) : CString();
}
