// The engine library's application object: starts with the library and
// holds the data source library for as long as the engine is loaded.
#pragma once
#include "WinApp.h"

class CEngineApp : public CWinApp {
 public:
  CEngineApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The data source library, loaded by path at start-up; null until then.
  HMODULE m_hDataSource;
};

extern CEngineApp theApp;
