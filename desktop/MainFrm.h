// The desktop program's main window: the frame of the document template,
// sized to the desktop background, with the status line that carries the
// progress of long operations.
#pragma once
#include "ClassLib.h"
#include "DocView.h"
#include "TreeCtrl.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void LayoutBars(RECT& client) override;

  // Window size and place that show the whole background picture.
  void FitToBackground(CREATESTRUCTA& cs) const;

  // Progress line in status pane 0.
  void BeginStatusProgress(const char* text);
  void DrawStatusProgress(int percent);
  void EndStatusProgress();
  int GetShownProgress() const { return shownProgress; }

  void RefreshRecycleButton();
  void RestoreBarState(const char* name);
  UINT GetSpeedBarCommandAtCursor() const;
  // The folder tree of the command bar, or none.
  CTreeCtrl* GetFolderTree() const { return folderTree; }
  void SetFolderTree(CTreeCtrl* tree) { folderTree = tree; }

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  LRESULT OnLoadFile(WPARAM faxFlag, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void setStatusText(const char* text);
  HWND statusBar;
  CString progressText;
  int shownProgress;  // -1 while no progress line is open
  CTreeCtrl* folderTree = nullptr;
};
