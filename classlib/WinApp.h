// The application object and the module's handles. Every module (program
// or library) that links the class library has its own copy of this state:
// a library's code finds its strings, dialogs, bitmaps and cursors through
// AfxGetResourceHandle even when it runs inside another program.
//
// A program's application object also runs the program: AfxWinMain calls
// InitInstance, which makes the main window, then Run pumps messages until
// the main window is destroyed.
#pragma once
#include "CString.h"
#include "CmdTarget.h"

class CWnd;
class CDocTemplate;
class CDocument;
class CCommandLineInfo;
class CPrintDialog;
struct tagPDA;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // The one application object of the module; appName null means the
  // module's file name without its extension.
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  // Runs when the module starts (a library: at process attach); FALSE
  // fails the start (a library then fails to load).
  virtual BOOL InitInstance();
  // Runs when the module ends (a library: at process detach).
  virtual int ExitInstance();

  // The program's message loop: idle work while the queue is empty, then
  // pre-translation and dispatch; returns ExitInstance's code at WM_QUIT.
  virtual int Run();
  // Idle work; count is 0 at the first call after a message. Return TRUE
  // to be called again before the next message.
  virtual BOOL OnIdle(LONG count);
  // The message's window and its parents up to the main window first.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // Resources of the module (AfxGetResourceHandle).
  HICON LoadIcon(UINT id) const;
  HICON LoadIcon(const char* name) const;
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(const char* id) const;
  HICON LoadStandardIcon(const char* id) const;

  // The 3-D control look of the old library does not exist here: nothing
  // to enable, and windows keep the default non-client painting.
  BOOL Enable3dControls() { return TRUE; }
  BOOL Enable3dControlsStatic() { return TRUE; }
  // The application-wide dialog background: dialogs and their static
  // texts and buttons are drawn on bk with text in text.
  void SetDialogBkColor(COLORREF bk = RGB(192, 192, 192), COLORREF text = RGB(0, 0, 0));
  HBRUSH GetDialogBrush() const { return m_hDialogBrush; }
  COLORREF GetDialogBkColor() const { return m_crDialogBk; }
  COLORREF GetDialogTextColor() const { return m_crDialogText; }

  // The program's INI file: m_pszProfileName, by default the program's
  // name with ".INI" and no folder (so it lies in the Windows folder).
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);

  // Documents (AppDocuments.cpp): the one document template, File New
  // and File Open through it, the command line and help.
  void AddDocTemplate(CDocTemplate* docTemplate);
  CDocTemplate* GetDocTemplate() const;
  virtual CDocument* OpenDocumentFile(const char* fileName);
  void OnFileNew();
  void OnFileOpen();
  // File Exit: closes the main window the way its close box does, so the
  // frame asks its questions and may refuse.
  void OnAppExit();
  void ParseCommandLine(CCommandLineInfo& info);
  // No recent-file list is kept; the count is remembered only.
  void LoadStdProfileSettings(UINT maxMruCount = 4);
  // The system's help viewer on the help file; nothing when the file is missing.
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
  // The program's path with ".HLP" in place of its extension.
  const char* m_pszHelpFilePath = nullptr;
  UINT m_nMaxMruCount = 0;

  // Printing (AppPrinting.cpp): the printer set up in Print Setup, at
  // first the system's default printer. pd gets the application's DEVMODE
  // and DEVNAMES (still the application's); FALSE when there is no printer.
  BOOL GetPrinterDeviceDefaults(tagPDA* pd);
  // Runs the dialog on the application's printer; on OK the application
  // keeps the dialog's choice.
  virtual INT_PTR DoPrintDialog(CPrintDialog* dialog);
  void OnFilePrintSetup();
  // The application's printer's device name and port; FALSE without one.
  BOOL GetPrinterNames(CString& device, CString& port);
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;

  HINSTANCE m_hInstance;
  const char* m_pszAppName;
  const char* m_pszProfileName;
  const char* m_lpCmdLine;
  int m_nCmdShow;
  CWnd* m_pMainWnd;
  MSG m_msgCur;

 private:
  CString m_strAppName;
  CString m_strProfileName;
  HBRUSH m_hDialogBrush;
  COLORREF m_crDialogBk;
  COLORREF m_crDialogText;
  CDocTemplate* m_pDocTemplate = nullptr;
  CString m_strHelpFilePath;
  void freeDocTemplate();
  void freePrinterSelection();
  friend BOOL AfxDllAttach(HINSTANCE module);
  friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The module to take a resource from: the resource handle's when it holds
// the resource, else the module's own.
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);
const char* AfxGetAppName();

// A library's start and end, called by its entry point (DllModule.cpp):
// keep the module's handles, then InitInstance / ExitInstance of its
// application object. No exception leaves them.
BOOL AfxDllAttach(HINSTANCE module);
void AfxDllDetach();

// A program's start, called by its WinMain (ProgramMain.cpp): the
// application object's InitInstance, then Run; ExitInstance's code when
// InitInstance fails.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int cmdShow);
