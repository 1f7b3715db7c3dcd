// The command bar on the left of the main window: six large drop buttons
// (scan, open, drawer, mail, print, fax), or the filing cabinet: the tree
// of folders with Search, Create, Delete and Go Back.
#pragma once
#include "DropButton.h"
#include "ImageList.h"
#include "TipBar.h"
#include "TreeCtrl.h"

// The folder of the tree item under a dragged stack.
class CFolderDropTarget : public CDropTarget {
 public:
  void OnDropStack(CImageGroup* stack) override;
  int folderId = -1;
};

struct CommandButtonEntry {
  int commandId;
  const char* bitmapNames[4];
  int takesDrops;
};
extern const CommandButtonEntry commandButtons[6];

class CCommandBar : public CTipBar {
 public:
  CCommandBar();
  ~CCommandBar() override;
  BOOL Create(CWnd* parent, DWORD style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  CDropTarget* HitTest(int x, int y) override;
  void SetHoverTarget(CDropTarget* target) override;

  void SetFolderMode(int mode);
  void CreateFolder();
  void DeleteFolder();
  void DeleteFolderStacks(HTREEITEM item);
  void OnUpdateCreateFolder(CCmdUI* ui);
  void OnUpdateDeleteFolder(CCmdUI* ui);

  // Fields after the base, in order.
  CDropButton buttons[6];
  CDropButton* hoverButton;
  CFont font;
  CImageList folderImages;
  CTreeCtrl folderTree;
  int folderMode;
  CButton folderButtons[4];
  CFolderDropTarget folderTarget;
  HTREEITEM hoverItem;
  HTREEITEM dropHighlightItem;

 protected:
  void OnSize(UINT type, int cx, int cy);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnEndEditKey();
  void OnFolderButton(UINT id);
  LRESULT OnSortFolders(WPARAM parentItem, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // Every view of the document shows the folder.
  void showFolder(int folderId);
};

constexpr UINT kFolderTreeId = 299;
