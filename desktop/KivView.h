// The desktop view: one folder of the desktop (or the search results) as a
// grid of stack icons over the background picture, with the rubber band,
// files dropped from the shell, the image counts and printing.
#pragma once
#include "ClassLib.h"
#include "DocView.h"

class CDesktopItemWnd;
class CImageGroup;
class CKivDoc;

// The desktop grid: cells of 102 x 138, an icon 94 x 130 at +4, +4.
constexpr int kCellWidth = 102;
constexpr int kCellHeight = 138;
constexpr int kItemInset = 4;
constexpr int kItemWidth = 94;
constexpr int kItemHeight = 130;

class CKivView : public CScrollView {
  DECLARE_DYNCREATE(CKivView)

 public:
  CKivView();
  ~CKivView() override;
  CKivDoc* GetDocument() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  BOOL OnScroll(UINT scrollCode, UINT position, BOOL doScroll = TRUE) override;
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;

  // Shows folder id, or the search results for -1.
  void SelectFolder(int id);
  // The item window whose window rectangle holds the screen point.
  CDesktopItemWnd* ItemAtPoint(POINT screen) const;
  // Whether the view shows the stack (its folder, or the search results).
  BOOL IsShown(const CImageGroup* stack) const;
  // The folder the document's commands work in: -1 in the search results.
  int ShownFolderId() const { return searchResults ? -1 : currentFolder; }
  // Prints the selected stack on the application's printer, no dialog.
  int PrintSelection();
  // The copy machine: copies jobs of the selected stack at size percent
  // with the brightness and contrast.
  void PrintCopies(int copies, int size, int brightness, int contrast);

  // Fields, in this order.
  CObList items;
  CImageGroup* printStack;
  int printDirect;
  int copyMode;
  int copySize, copyBrightness, copyContrast;
  int banding;
  int band[4];
  int searchResults;
  int currentFolder;

 protected:
  void OnShowCurrentFolder();
  void OnPrintDirect();
  int OnCreate(LPCREATESTRUCTA cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnMove(int x, int y);
  void OnLButtonDown(UINT keys, CPoint point);
  void OnLButtonUp(UINT keys, CPoint point);
  void OnMouseMove(UINT keys, CPoint point);
  void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()

 private:
  void layout(LPARAM hint, CImageGroup* stack);
  void destroyItems();
  void addItem(CImageGroup* stack, int index, int columns);
  void drawBand();
  void showCounts();
};
