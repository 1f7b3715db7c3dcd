/*
 * Starts the desktop program, ends it and gives the other parts access to its frame, view and
 * document. InitInstance first offers the command line to a copy already running; otherwise it
 * registers the window classes, loads the libraries, works out the folders, opens the archive or a
 * new desktop and imports the file it was given. The order counts: the libraries and the archive
 * are found from the program's own path, and the frame exists only once a document has been opened
 * or created. WinHelp sorts help requests into topics.
 */
#include "KivApp.h"

#include <shellapi.h>

#include "AppList.h"
#include "HelpSeam.h"
#include "ImageWndClass.h"
#include "KivAboutDlg.h"
#include "KivCommandLineInfo.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "MessageBoxSeam.h"

CKivApp::CKivApp()
    : localLibrary(nullptr),
      olderSchemaSeen(0),
      ocrAvailable(0),
      draggedStack(nullptr),
      bitmapLibrary(nullptr),
      deepColor(0) {}

CKivApp* KivApp() { return static_cast<CKivApp*>(AfxGetApp()); }

BOOL CKivApp::RegisterMainWndClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // The class library subclasses the frame from its creation on.
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
  // The program carries no cursor 32512: the class has none, the views set theirs.
  wc.hCursor = ::LoadCursorA(instance, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  // HandOffToRunningInstance looks for a running copy by this class name; the two must stay equal.
  wc.lpszClassName = "KivMainWnd";
  return AfxRegisterClass(&wc);
}

// The folder must end in a backslash, since names are appended directly: "C:\KIV\" gives
// "C:\KIV\Temp". The folders made here carry no backslash at the end.
void CKivApp::SetProgramFolder(const char* folder) {
  programFolder = folder;
  tempFolder = programFolder + "Temp";
  dataFolder = programFolder + "Data";
  desktopFolder = programFolder + "Desktop";
  archivePath = desktopFolder + "\\_DESKTOP.KDT";
}

BOOL CKivApp::InitInstance() {
  if (!HandOffToRunningInstance()) return FALSE;
  if (!RegisterMainWndClass(m_hInstance)) return FALSE;
  if (!RegisterImageWndClass()) return FALSE;

  Enable3dControls();
  LoadStdProfileSettings(0);
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  // A start that asks for a minimised window is respected; every other start opens maximised.
  if (m_nCmdShow != SW_SHOWMINIMIZED && m_nCmdShow != SW_MINIMIZE && m_nCmdShow != SW_SHOWMINNOACTIVE)
    m_nCmdShow = SW_SHOWMAXIMIZED;

  char path[MAX_PATH] = "";
  char shortPath[MAX_PATH] = "";
  ::GetModuleFileNameA(m_hInstance, path, MAX_PATH);
  // Without a short form of the path the long one is used as it is.
  if (!::GetShortPathNameA(path, shortPath, MAX_PATH)) lstrcpynA(shortPath, path, MAX_PATH);
  CString programFile(shortPath);
  // The backslash stays on: "C:\KIV\KIV.EXE" gives "C:\KIV\".
  programFolder = programFile.Left(programFile.ReverseFind('\\') + 1);

  // A missing language library is reported, but the program goes on with its built-in resources.
  if (GetProfileInt("General", "LocalUI", 0) != 0) {
    localLibrary = ::LoadLibraryA(programFolder + "KivLocal.dll");
    if (localLibrary) {
      AfxSetResourceHandle(localLibrary);
    } else {
      ShowMessageBox(IDS_MISSING_DLL, MB_OK | MB_ICONSTOP);
    }
  }

  HDC screen = ::GetDC(nullptr);
  // Bits per pixel times planes: 8 x 1 is not above 8 and loads Kiv256.dll, 24 x 1 loads
  // Kiv24.dll. Start-up ends without the library.
  deepColor = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) > 8;
  ::ReleaseDC(nullptr, screen);
  bitmapLibrary = ::LoadLibraryA(programFolder + (deepColor ? "Kiv24.dll" : "Kiv256.dll"));
  if (!bitmapLibrary) {
    ShowMessageBox(IDS_MISSING_DLL, MB_OK | MB_ICONSTOP);
    return FALSE;
  }

  const CString customBackground = programFolder + "CustBack.bmp";
  // A CustBack.bmp beside the program takes precedence over the built-in background.
  HBITMAP picture = ::GetFileAttributesA(customBackground) != INVALID_FILE_ATTRIBUTES
                        ? LoadBitmapFile(customBackground)
                        : LoadBitmapResource("BACK", nullptr);
  if (picture) background.Attach(picture);

  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CKivDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CKivView)));

  SetProgramFolder(programFolder);
  // Creation errors are not reported: every later use of the folders does.
  ::CreateDirectoryA(desktopFolder, nullptr);
  ::CreateDirectoryA(tempFolder, nullptr);
  ::CreateDirectoryA(dataFolder, nullptr);
  DeleteLeftoverTemporaryFiles();

  MergeApplications();

  // An archive that is absent or cannot be opened leads to a new, empty desktop.
  if (::GetFileAttributesA(archivePath) != INVALID_FILE_ATTRIBUTES && OpenDocumentFile(archivePath)) {
    GetMainFrame()->RefreshRecycleButton();
  } else {
    OnFileNew();
  }
  CMainFrame* frame = GetMainFrame();
  if (!frame) return FALSE;
  frame->RestoreBarState();

  CKivCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (!commandLine.m_strFileName.IsEmpty()) {
    const CString& file = commandLine.m_strFileName;
    const CString title = file.Mid(file.ReverseFind('\\') + 1);
    CKivDoc* doc = GetActiveDoc();
    // ImportImageFile leaves the new stack as the only selection, and that is what DoFax then
    // works on.
    if (doc && doc->ImportImageFile(file, title, 0) && commandLine.faxFlag == 1) doc->DoFax();
  }
  return TRUE;
}

int CKivApp::ExitInstance() {
  if (localLibrary) {
    // Resource lookups must leave the library before it is unloaded.
    AfxSetResourceHandle(nullptr);
    ::FreeLibrary(localLibrary);
    localLibrary = nullptr;
  }
  return 0;
}

// The path travels through the profile, because the message carries only the fax flag; it is
// written before the message goes out. SendMessage returns once the other copy has handled it.
BOOL CKivApp::HandOffToRunningInstance() {
  HWND running = ::FindWindowA("KivMainWnd", nullptr);
  if (!running) return TRUE;
  if (::IsIconic(running)) ::ShowWindow(running, SW_RESTORE);
  ::SetForegroundWindow(::GetLastActivePopup(running));
  CKivCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (!commandLine.m_strFileName.IsEmpty()) {
    WriteProfileString("MainFrame", "LoadFile", commandLine.m_strFileName);
    ::SendMessageA(running, WM_KIV_LOADFILE, static_cast<WPARAM>(commandLine.faxFlag), 0);
  }
  return FALSE;
}

// Null while there is no main window or when it is of another class; the view and document getters
// below pass that null on.
CMainFrame* CKivApp::GetMainFrame() {
  return m_pMainWnd && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(m_pMainWnd)
                                                                         : nullptr;
}

CKivView* CKivApp::GetActiveView() {
  CMainFrame* frame = GetMainFrame();
  CView* view = frame ? frame->GetActiveView() : nullptr;
  return view && view->IsKindOf(RUNTIME_CLASS(CKivView)) ? static_cast<CKivView*>(view) : nullptr;
}

CKivDoc* CKivApp::GetActiveDoc() {
  CMainFrame* frame = GetMainFrame();
  CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
  return doc && doc->IsKindOf(RUNTIME_CLASS(CKivDoc)) ? static_cast<CKivDoc*>(doc) : nullptr;
}

void CKivApp::SetFrameTitle(const char* folderName) {
  CString title, text;
  title.LoadString(IDS_APP_TITLE_STRING);
  text.Format("%s - %s", static_cast<const char*>(title), folderName);
  if (m_pMainWnd) m_pMainWnd->SetWindowText(text);
}

// Tried in order: commands other than HELP_CONTEXT go through unchanged, contexts 1001 to 1009 are
// topics, a low word of 805 to 808 leads to topic 1006, then the speed bar button under the
// cursor, and last the help finder.
void CKivApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND owner = DefaultModalOwner();
  if (command != HELP_CONTEXT) {
    CallHelp({owner, m_pszHelpFilePath, command, data});
    return;
  }
  const DWORD context = static_cast<DWORD>(data);
  if (context >= 1001 && context <= 1009) {
    CallHelp({owner, m_pszHelpFilePath, HELP_CONTEXT, data});
    return;
  }
  const WORD low = LOWORD(context);
  if (low >= 805 && low <= 808) {
    CallHelp({owner, m_pszHelpFilePath, HELP_CONTEXT, 1006});
    return;
  }
  CMainFrame* frame = GetMainFrame();
  const UINT button = frame ? frame->GetSpeedBarCommandAtCursor() : 0;
  if (button) {
    // The class library's help numbers for commands start at 0x10000: command 0x8001 becomes topic
    // 0x18001.
    CallHelp({owner, m_pszHelpFilePath, HELP_CONTEXT, button + 0x10000});
    return;
  }
  CallHelp({owner, m_pszHelpFilePath, HELP_FINDER, 0});
}

void CKivApp::OnAppAbout() {
  CKivAboutDlg about;
  about.DoModal();
}

void CKivApp::OnToggleLanguage() {
  // The key start-up reads: the switch takes effect at the next start.
  WriteProfileInt("General", "LocalUI", GetProfileInt("General", "LocalUI", 0) ? 0 : 1);
  ShowMessageBox(IDS_LANGUAGE_NEXT_START, MB_OK | MB_ICONINFORMATION);
}

void CKivApp::OnOnlineDocs() { OpenManual(DefaultModalOwner(), m_pszHelpFilePath); }

BEGIN_MESSAGE_MAP(CKivApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT_CMD, OnAppAbout)
  ON_COMMAND(ID_TOGGLE_LANGUAGE, OnToggleLanguage)
  ON_COMMAND(ID_ONLINE_DOCS, OnOnlineDocs)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()
