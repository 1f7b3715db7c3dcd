#include "EngineApp.h"

#include <cstring>

#include "EntryPoints.h"
#include "ScannerDialog.h"
#include "ScannerSession.h"

CEngineApp theApp;

CEngineApp::CEngineApp() : CWinApp("vemoez.dll"), m_hDataSource(nullptr) {}

// Strings and dialogs load through the library's own module (the class
// library's resource handle), which the entry point has already set. The
// engine notifies the data source through its export, so without the data
// source the engine does not load either.
BOOL CEngineApp::InitInstance() {
  InstallScannerDialog();
  char path[128];
  const char tail[] = "\\twain_32\\kest\\vemoacq.ds";
  const UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (n == 0 || n + sizeof tail > sizeof path) return FALSE;
  std::strcat(path, tail);
  m_hDataSource = LoadLibraryA(path);
  dataSourceModule = m_hDataSource;
  return m_hDataSource != nullptr;
}

int CEngineApp::ExitInstance() {
  if (m_hDataSource && !FreeLibrary(m_hDataSource)) return 0;
  m_hDataSource = nullptr;
  dataSourceModule = nullptr;
  return CWinApp::ExitInstance();
}
