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
    // A refused start makes the loading of the library fail.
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
    // 0 means the variable is not set or is empty; MAX_PATH or more means the path did not fit and
    // the buffer holds no usable name. In both cases no file is made.
    if (length > 0 && length < MAX_PATH) {
      // The file stays empty: that it exists is the whole message. An older one is replaced.
      HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    return CWinApp::ExitInstance();
  }

  bool started = false;
};

// Constructed while the library is being loaded, so the application object exists before
// InitInstance is called.
CTestModuleApp theApp;

// An owner-drawn button that paints itself a solid colour.
class CSwatchButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++drawCount;
    // The context belongs to the system for the length of this call, so it is only wrapped and not
    // released here.
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(200, 30, 40));
  }
  int drawCount = 0;
};

// A modeless dialog of this library, pumped by whatever loop the program
// runs.
class CLibraryDialog : public CDialog {
 public:
  CLibraryDialog() : CDialog(IDD_MODULE_WINDOWED) {}

  BOOL OnInitDialog() override {
    SetDlgItemText(IDC_MODULE_LABEL, "Ready");
    // Possible from here on, because the dialog's controls exist once OnInitDialog is called. From
    // then on drawing requests for the control reach the swatch object.
    swatch.SubclassDlgItem(IDC_MODULE_SWATCH, this);
    return TRUE;
  }
  // The window is gone and sends nothing more, so the object ends itself. It must therefore come
  // from new, and nobody else may delete it once its window has been destroyed.
  void PostNcDestroy() override { delete this; }

  CSwatchButton swatch;
  int presses = 0;

 protected:
  void OnPress() {
    CString text;
    text.Format("Pressed %d", ++presses);
    SetDlgItemText(IDC_MODULE_LABEL, text);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLibraryDialog, CDialog)
  ON_BN_CLICKED(IDC_MODULE_PRESS, OnPress)
END_MESSAGE_MAP()

INT_PTR CALLBACK dialogProc(HWND, UINT message, WPARAM, LPARAM) {
  // TRUE for the first message lets the system set the focus; FALSE for the rest leaves them to
  // the default dialog processing.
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
  // Copies at most size - 1 characters and ends them with a zero, so a longer name is cut.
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

extern "C" {

__declspec(dllexport) HWND TestModuleOpenDialog(HWND parent) {
  auto* dialog = new CLibraryDialog;
  if (!dialog->Create(IDD_MODULE_WINDOWED, CWnd::FromHandle(parent))) {
    delete dialog;
    return nullptr;
  }
  // The caller gets the window alone; destroying it also frees the object behind it.
  return dialog->m_hWnd;
}

__declspec(dllexport) int TestModuleSwatchDraws(HWND dialog) {
  // Looks among the permanent objects only, and the cast turns down windows of other classes. -1
  // keeps "not such a dialog" apart from 0, "not drawn yet".
  auto* object = dynamic_cast<CLibraryDialog*>(CWnd::FromHandlePermanent(dialog));
  return object ? object->swatch.drawCount : -1;
}
}
