// A library with an application object of its own, for the tests of the
// library start and of resource loading from the owning module.
#include <cstdlib>
#include <cstring>

#include "ClassLib.h"
#include "TestModuleIds.h"

namespace {

class CTestModuleApp : public CWinApp {
 public:
  CTestModuleApp() : CWinApp("testmodule.dll") {}

  BOOL InitInstance() override {
#ifdef TEST_MODULE_FAILS_START
    return FALSE;
#else
    started = true;
    return TRUE;
#endif
  }

  // Leaves a file behind so that the test can see the end ran.
  int ExitInstance() override {
    char marker[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("CLASSLIB_EXIT_MARKER", marker, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    return CWinApp::ExitInstance();
  }

  bool started = false;
};

CTestModuleApp theApp;

INT_PTR CALLBACK dialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

}  // namespace

extern "C" {

__declspec(dllexport) BOOL TestModuleStarted() { return theApp.started; }

__declspec(dllexport) void TestModuleHandles(HINSTANCE* instance, HINSTANCE* resources,
                                             HINSTANCE* appInstance) {
  *instance = AfxGetInstanceHandle();
  *resources = AfxGetResourceHandle();
  *appInstance = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
}

__declspec(dllexport) void TestModuleAppName(char* buffer, int size) {
  lstrcpynA(buffer, AfxGetAppName(), size);
}

__declspec(dllexport) void TestModuleString(UINT id, char* buffer, int size) {
  CString text;
  text.LoadString(id);
  lstrcpynA(buffer, text, size);
}

__declspec(dllexport) HWND TestModuleDialog(HWND parent) {
  return CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_MODULE_DIALOG), parent,
                            dialogProc, 0);
}
}
