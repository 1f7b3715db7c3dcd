/*
 * Keeps a module's application object and handles in file-level variables and drives the object's
 * start and end. The CWinApp constructor registers the object, so it must exist before AfxWinMain
 * or AfxDllAttach looks for it. Both store the module handle and fill in a missing application
 * name before InitInstance, which may rely on them. A program then goes on to Run, while a library
 * returns and gets ExitInstance later, from AfxDllDetach.
 */
#include "WinApp.h"

#include "DocView.h"
#include "Exceptions.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

CWinApp* currentApp = nullptr;
HINSTANCE instanceHandle = nullptr;
HINSTANCE resourceHandle = nullptr;
bool appStarted = false;

// The module this code is linked into: the program, or the library.
HINSTANCE thisModule() {
  // Until a start function stores the handle, this gives the program's module, even for code
  // inside a library.
  if (!instanceHandle) instanceHandle = GetModuleHandleA(nullptr);
  return instanceHandle;
}

// Cuts the folder and the last extension: C:\Apps\Draw.exe gives Draw. A failed or truncated path
// gives an empty name.
CString moduleBaseName(HINSTANCE module) {
  char path[MAX_PATH] = "";
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return CString();
  CString name(path);
  name = name.Mid(name.ReverseFind('\\') + 1);
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

CWinApp::CWinApp(const char* appName)
    : m_hInstance(nullptr),
      m_pszProfileName(nullptr),
      m_lpCmdLine(""),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pMainWnd(nullptr),
      m_msgCur(),
      m_strAppName(appName),
      m_hDialogBrush(nullptr),
      m_crDialogBk(0),
      m_crDialogText(0) {
  // Taken from the member string, so it is set again wherever that string is assigned.
  m_pszAppName = m_strAppName;
  currentApp = this;
}

CWinApp::~CWinApp() {
  freeDocTemplate();
  freePrinterSelection();
  if (m_hDialogBrush) DeleteObject(m_hDialogBrush);
  // A later object may have registered itself since; its entry must stay.
  if (currentApp == this) currentApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) ::SendMessageA(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

CWinApp* AfxGetApp() { return currentApp; }

HINSTANCE AfxGetInstanceHandle() { return thisModule(); }

HINSTANCE AfxGetResourceHandle() { return resourceHandle ? resourceHandle : thisModule(); }

void AfxSetResourceHandle(HINSTANCE module) { resourceHandle = module; }

const char* AfxGetAppName() { return currentApp ? currentApp->m_pszAppName : ""; }

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int cmdShow) {
  instanceHandle = instance;
  CWinApp* app = currentApp;
  if (!app) return -1;
  app->m_hInstance = instance;
  app->m_lpCmdLine = commandLine ? commandLine : "";
  app->m_nCmdShow = cmdShow;
  if (app->m_strAppName.IsEmpty()) {
    app->m_strAppName = moduleBaseName(instance);
    app->m_pszAppName = app->m_strAppName;
  }
  if (!app->m_pszHelpFilePath) {
    char path[MAX_PATH] = "";
    if (GetModuleFileNameA(instance, path, MAX_PATH) < MAX_PATH) {
      CString help(path);
      const int dot = help.ReverseFind('.');
      // A dot counts only after the last backslash: C:\My.App\Draw becomes C:\My.App\Draw.HLP, not
      // C:\My.HLP.
      app->m_strHelpFilePath = (dot > help.ReverseFind('\\') ? help.Left(dot) : help) + ".HLP";
      app->m_pszHelpFilePath = app->m_strHelpFilePath;
    }
  }
  if (!app->m_pszProfileName) {
    app->m_strProfileName = app->m_strAppName + ".INI";
    app->m_pszProfileName = app->m_strProfileName;
  }
  // An exception here ends the program with -1 and without ExitInstance; Run lies outside the try.
  try {
    if (!app->InitInstance()) return app->ExitInstance();
  } catch (CException* e) {
    e->Delete();
    return -1;
  } catch (...) {
    return -1;
  }
  return app->Run();
}

BOOL AfxDllAttach(HINSTANCE module) {
  instanceHandle = module;
  resourceHandle = module;
  CWinApp* app = currentApp;
  if (!app) return TRUE;
  app->m_hInstance = module;
  if (app->m_strAppName.IsEmpty()) {
    app->m_strAppName = moduleBaseName(module);
    app->m_pszAppName = app->m_strAppName;
  }
  try {
    appStarted = app->InitInstance() != FALSE;
  } catch (CException* e) {
    e->Delete();
    appStarted = false;
  } catch (...) {
    appStarted = false;
  }
  return appStarted ? TRUE : FALSE;
}

void AfxDllDetach() {
  // A library whose start failed is unloaded without its end running.
  if (!currentApp || !appStarted) return;
  // Cleared first, so a second detach does not run ExitInstance again.
  appStarted = false;
  try {
    currentApp->ExitInstance();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}
