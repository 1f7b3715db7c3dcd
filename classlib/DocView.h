// Document/view: a document holds the data and its views show it; a frame
// window holds the views; a document template makes the three together.
// The program's application object keeps the template and runs File New
// and File Open through it.
#pragma once
#include "Collections.h"
#include "Dc.h"
#include "Exceptions.h"
#include "Wnd.h"

class CControlBar;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;
class CPrintInfo;

// Command and resource ids of the document/view classes.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDW_PANE_FIRST 0xE900

// What a frame needs to make its view for a document.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument();
  ~CDocument() override;

  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  CView* GetNextView(POSITION& pos) const { return static_cast<CView*>(m_viewList.GetNext(pos)); }
  // Every view but sender gets OnUpdate(sender, hint, hintObject).
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char* title);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(const char* path);
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  // Empties the document; runs before every load, after a failed one, for
  // a new document and at close.
  virtual void DeleteContents();
  virtual BOOL OnNewDocument();
  // Loads the file through an archive; a failure is reported, leaves the
  // document empty and gives FALSE.
  virtual BOOL OnOpenDocument(const char* path);
  // Stores through an archive into a file beside path, which replaces
  // path only when everything was written; a failure is reported and
  // leaves the old file as it was.
  virtual BOOL OnSaveDocument(const char* path);
  virtual void OnCloseDocument();
  // Asks whether a modified document is saved; FALSE keeps everything.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  virtual void ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT defaultPromptId);
  // Saves to path (null: the document's own); FALSE on failure.
  virtual BOOL DoSave(const char* path);

  BOOL m_bAutoDelete;

 protected:
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate;
  CPtrList m_viewList;
  BOOL m_bModified;
  friend class CDocTemplate;
  friend class CSingleDocTemplate;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;

  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnPrepareDC(CDC* dc);
  virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

  // Printing (ViewPrinting.cpp). OnPreparePrinting sets the page range and
  // answers DoPreparePrinting, which gets the printer's DC: through the
  // print dialog, or on the application's printer for a direct request
  // and for the preview. The loop then runs OnBeginPrinting, OnPrint for
  // every page (setting m_bContinuePrinting to FALSE stops it and
  // abandons the job), OnEndPrinting.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  BOOL DoPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
  // Print (the dialog unless the view makes the request direct) and Print
  // Preview, for the view's message map.
  void OnFilePrint();
  void OnFilePrintPreview();

  // The view's own handlers, then its document's.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void PostNcDestroy() override;

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnDestroy();
  void OnPaint();
  int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);

  CDocument* m_pDocument;
  friend class CDocument;
  DECLARE_MESSAGE_MAP()
};

// A view larger than its window: scroll bars in MM_TEXT units.
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)

 public:
  CScrollView();
  // Total size, page and line steps (0: a tenth of the total for the page,
  // a tenth of the page for the line).
  void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
  CPoint GetScrollPosition() const;
  CSize GetTotalSize() const { return m_totalLog; }
  void ScrollToPosition(POINT position);
  void OnPrepareDC(CDC* dc) override;

  // code: low byte the horizontal, high byte the vertical scroll code
  // (0xFF for none). FALSE when nothing moved.
  virtual BOOL OnScroll(UINT scrollCode, UINT position, BOOL doScroll = TRUE);
  virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void UpdateBars();

  int m_nMapMode;
  CSize m_totalLog;
  CSize m_pageDev;
  CSize m_lineDev;
  DECLARE_MESSAGE_MAP()
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Menu, title (the first part of string resourceId), icon; the window
  // with its client from context.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // Places the bars (LayoutBars) and gives the rest to the view.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Bars take their room from client; the view gets what is left. The
  // visible control bars go in creation order, each along its edge; the
  // docked ones in the dock rows, which come where docking was enabled.
  virtual void LayoutBars(RECT& client);

  // Control bars (they register themselves when created).
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  CControlBar* GetControlBar(UINT id) const;
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  // Sides bars may dock on; bars never float here. A bar that enables
  // docking on one of them lies in the frame's dock rows.
  void EnableDocking(DWORD sides);
  // Which bars are visible, in the profile's sections "<name>-Bar<n>".
  void SaveBarState(const char* name) const;
  void LoadBarState(const char* name);
  // The bars' controls brought up to date (the program's idle time).
  virtual void OnIdleUpdateCmdUI();
  // Pane 0 of the status bar: a text, or the first line of a command's string.
  void SetMessageText(const char* text);
  void SetMessageText(UINT id);
  // Every view's OnInitialUpdate, the first view active, then shown.
  virtual void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
  virtual void ActivateFrame(int cmdShow = -1);

  // The active view (and through it the document), the frame, the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;
  // The frame's accelerators (the table of its resource id).
  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_nIDHelp;
  HACCEL m_hAccelTable;
  DWORD m_dwDockSides;

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  BOOL OnQueryEndSession();
  void OnEndSession(BOOL ending);
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnBarCheck(UINT id);
  void OnUpdateControlBarMenu(CCmdUI* ui);
  void OnMenuSelect(UINT id, UINT flags, HMENU menu);
  void OnExitMenuLoop(BOOL);
  // F1 (the system's WM_HELP) is the Help command, which asks the
  // application's help for the frame's resource.
  LRESULT OnHelpInfo(WPARAM, LPARAM);
  void OnHelp();

  CView* m_pViewActive;
  CPtrList m_listControlBars;
  HMENU m_hMenuDefault;
  int m_nDockRowsAt;  // bars made before docking was enabled go first

 private:
  bool isDocked(const CControlBar* bar) const;

 protected:
  DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

  CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  // Null path: a new document. Null result: nothing opened.
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* document);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
  // Part index of the template string (parts separated by newlines).
  BOOL GetDocString(CString& text, DocStringIndex index) const;

  UINT m_nIDResource;

 protected:
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
};

// One document at a time in one frame, both kept from the first open on.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                     const CRuntimeClass* viewClass);
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
  CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }
  void RemoveDocument(CDocument* document);

 private:
  CDocument* m_pOnlyDoc;
  friend class CDocument;
};

// The program's command line, one parameter at a time.
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FileNothing = -1 };
  CCommandLineInfo();
  // text without its / or - for a flag; isLast for the final parameter.
  virtual void ParseParam(const char* text, BOOL isFlag, BOOL isLast);

  BOOL m_bShowSplash;
  int m_nShellCommand;
  CString m_strFileName;
};

// Splits a command line into parameters the way programs receive them
// (quotes group, a leading / or - marks a flag) and feeds them to info.
void AfxParseCommandLine(const char* commandLine, CCommandLineInfo& info);

// A string resource with %1 (and %2, ... up to %9 for count values) replaced.
void AfxFormatString1(CString& text, UINT id, const char* first);
void AfxFormatString2(CString& text, UINT id, const char* first, const char* second);
void AfxFormatStrings(CString& text, UINT id, const char* const* values, int count);
