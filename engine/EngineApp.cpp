#include "EngineApp.h"

CEngineApp theApp;

CEngineApp::CEngineApp() : CWinApp("vemoez.dll"), m_hDataSource(nullptr) {}

// Strings and dialogs load through the library's own module (the class
// library's resource handle), which the entry point has already set.
BOOL CEngineApp::InitInstance() { return TRUE; }

int CEngineApp::ExitInstance() {
  if (m_hDataSource && !FreeLibrary(m_hDataSource)) return 0;
  m_hDataSource = nullptr;
  return CWinApp::ExitInstance();
}
