// The application object and the module's handles. Every module (program
// or library) that links the class library has its own copy of this state:
// a library's code finds its strings, dialogs, bitmaps and cursors through
// AfxGetResourceHandle even when it runs inside another program.
#pragma once
#include "CString.h"
#include "Object.h"

class CWinApp : public CObject {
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

  HINSTANCE m_hInstance;
  const char* m_pszAppName;

 private:
  CString m_strAppName;
  friend BOOL AfxDllAttach(HINSTANCE module);
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
const char* AfxGetAppName();

// A library's start and end, called by its entry point (DllModule.cpp):
// keep the module's handles, then InitInstance / ExitInstance of its
// application object. No exception leaves them.
BOOL AfxDllAttach(HINSTANCE module);
void AfxDllDetach();
