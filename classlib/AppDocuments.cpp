// The application object's documents: the template, File New and File
// Open, the command line and help.
#include "DocView.h"

#include <commdlg.h>

#include "MessageBoxSeam.h"
#include "WinApp.h"

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  delete m_pDocTemplate;
  m_pDocTemplate = docTemplate;
}

CDocument* CWinApp::OpenDocumentFile(const char* fileName) {
  return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(fileName) : nullptr;
}

void CWinApp::OnFileNew() {
  if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  ModalWindowScope modal;
  char path[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = DefaultModalOwner();
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (::GetOpenFileNameA(&ofn)) OpenDocumentFile(path);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) { AfxParseCommandLine(m_lpCmdLine, info); }

void CWinApp::LoadStdProfileSettings(UINT maxMruCount) { m_nMaxMruCount = maxMruCount; }

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  // Without its file the help viewer would only report it missing: a
  // module without help (F1 in its dialogs) stays quiet.
  if (command != HELP_QUIT &&
      (!m_pszHelpFilePath || ::GetFileAttributesA(m_pszHelpFilePath) == INVALID_FILE_ATTRIBUTES))
    return;
  ::WinHelpA(DefaultModalOwner(), m_pszHelpFilePath, command, data);
}

CDocTemplate* CWinApp::GetDocTemplate() const { return m_pDocTemplate; }

void CWinApp::freeDocTemplate() {
  delete m_pDocTemplate;
  m_pDocTemplate = nullptr;
}
