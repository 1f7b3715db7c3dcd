// The filing cabinet's folder tree through the archive: written from the
// folder tree control, read into arrays, and filled back into the tree
// (or the default folders) when the view is first shown.
#pragma once
#include "ClassLib.h"
#include "TreeCtrl.h"

class CFolderMgr : public CObject {
  DECLARE_SERIAL(CFolderMgr)

 public:
  CFolderMgr();
  void Serialize(CArchive& ar) override;
  void WriteSubtree(CTreeCtrl* tree, HTREEITEM first, CArchive& ar);
  void FillTree();
  int NewFolderId() { return nextId++; }
  HTREEITEM FindItem(CTreeCtrl* tree, HTREEITEM item, int id);
  CString GetFolderName(int id);

  // Fields, in this order.
  CStringArray names;
  CDWordArray idWords;
  int count;
  int nextId;

 private:
  // The pieces of the default folder list, in order.
  static void defaultNames(CStringArray& pieces);
};

constexpr DWORD kFolderLastSibling = 0x40000000;
constexpr DWORD kFolderHasChildren = 0x80000000;
constexpr DWORD kFolderIdMask = 0x3FFFFFFF;
