// The desktop program's main window: the frame of the document template,
// sized to the desktop background, with the menu, the status bar and its
// progress line; it finishes every drag of a desktop stack and takes the
// file a second copy of the program hands over.
#pragma once
#include "ClassLib.h"
#include "ApplicationBar.h"
#include "CommandBar.h"
#include "DocView.h"
#include "IconMenu.h"
#include "SpeedBar.h"
#include "SplashWnd.h"
#include "StatusBar.h"
#include "ToolBar.h"
#include "TreeCtrl.h"

#include <vector>

class CImageGroup;

// The visible top-level windows of this thread that `owner` owns, topmost
// first: during a scan, the source's dialog.
std::vector<HWND> VisibleOwnedWindows(HWND owner);
// An owned window never goes below its owner; without a window manager a
// click that activates the owner can still raise it over them. Any that
// went below is put back right above the owner, unactivated, on the screen
// too where the windows above the owner are all the program's own.
void KeepOwnedWindowsAbove(HWND owner);

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

  // Size and place that show the whole background picture: into the
  // creation record, or (none) onto the window itself.
  void FitToBackground(CREATESTRUCTA* cs);

  // Pane 0 and pane 1 of the status bar.
  void SetStatusText(const char* text);
  void SetStatusTextId(UINT stringId);
  void SetCountText(const char* text);
  // The progress line in pane 0, for the application's progress stack.
  void BeginStatusProgress(UINT stringId);
  void DrawStatusProgress(int percent);
  void EndStatusProgress();

  void RefreshRecycleButton();
  void RestoreBarState();
  UINT GetSpeedBarCommandAtCursor() const;
  // 1 when the dragged stack is over another stack of a view (the pair is
  // then selected), else 0 (the dragged stack alone is selected).
  int DropOnDesktop(POINT screen);
  // The folder tree of the command bar, or none.
  CTreeCtrl* GetFolderTree() { return commandBar.folderTree.m_hWnd ? &commandBar.folderTree : nullptr; }
  HWND GetStatusBar() const { return statusBar.m_hWnd; }

  // Fields, in this order.
  SIZE minTrackSize;
  SIZE maxTrackSize;
  CSplashWnd splash;
  CStatusBar statusBar;
  CToolBar toolBar;
  CApplicationBar applicationBar;
  CCommandBar commandBar;
  struct PaneInfo {
    UINT id;
    UINT style;
    int width;
  } savedPaneInfo;
  RECT progressRect;
  int progressX;
  // Owner-drawn pop-ups of the menu bar by position; View (3) stays plain.
  CIconMenu iconMenus[5];
  // A top-level window of its own, owned by nobody.
  CSpeedBar speedBar;

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnSizing(UINT edge, RECT* rect);
  void OnMouseMove(UINT keys, CPoint point);
  void OnLButtonUp(UINT keys, CPoint point);
  void OnCaptureChanged(CWnd* wnd);
  void OnCancelMode();
  void OnClose();
  BOOL OnQueryEndSession();
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* wnd);
  LRESULT OnLoadFileRequest(WPARAM faxFlag, LPARAM);
  LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
  void OnToggleApplicationBar();
  void OnUpdateToggleApplicationBar(CCmdUI* ui);
  void OnToggleCommandBar();
  void OnUpdateToggleCommandBar(CCmdUI* ui);
  void OnToggleFolderBar();
  void OnUpdateToggleFolderBar(CCmdUI* ui);
  void OnShowFolders();
  void OnHideFolders();
  void OnCreateFolder();
  void OnUpdateCreateFolder(CCmdUI* ui);
  void OnDeleteFolder();
  void OnUpdateDeleteFolder(CCmdUI* ui);
  void OnApplicationBarSetup();
  void OnToggleSpeedBar();
  void OnUpdateToggleSpeedBar(CCmdUI* ui);
  void OnEnable(BOOL enable);
  void OnDestroy();
  LRESULT OnScanRequest(WPARAM requester, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void endDrag();
  // Each bar highlights the target under the point (none: no highlight).
  void hoverBars(POINT screen, bool over);
  void saveBarState();
  // The smallest frame that still shows every toolbar button and every
  // drop button of the command bar, at least minTrackSize.
  SIZE smallestSize() const;
  int dropOn(POINT screen, CImageGroup* dragged);
};
