/*
 * Keeps a document's views, name and modified flag, and moves its data to and from files through
 * Serialize. Saving runs from SaveModified through DoSave to OnSaveDocument, which writes a
 * temporary file and then puts it in the target's place. Load and save errors end in
 * ReportSaveLoadException and a FALSE result, which callers take as a reason to stop. Closing
 * destroys the frames before the document deletes itself.
 */
#include "Archive.h"
#include "DocView.h"

#include <commdlg.h>

#include <cstring>

#include "MessageBoxSeam.h"
#include "WaitCursor.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() : m_bAutoDelete(TRUE), m_pDocTemplate(nullptr), m_bModified(FALSE) {}

CDocument::~CDocument() {
  // Views can outlive the document, so none may keep a pointer to it.
  for (POSITION pos = GetFirstViewPosition(); pos;) GetNextView(pos)->m_pDocument = nullptr;
  // The cast gives null for a document without a template, so that case needs no test.
  if (auto* single = dynamic_cast<CSingleDocTemplate*>(m_pDocTemplate)) single->RemoveDocument(this);
}

void CDocument::AddView(CView* view) {
  // Adding a view twice keeps one entry, so it is updated once.
  if (!m_viewList.Find(view)) m_viewList.AddTail(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  if (POSITION pos = m_viewList.Find(view)) m_viewList.RemoveAt(pos);
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    // pos moves on before OnUpdate runs, so a view may leave the list during its own update.
    CView* view = GetNextView(pos);
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

void CDocument::SetTitle(const char* title) { m_strTitle = title; }

void CDocument::SetPathName(const char* path) {
  m_strPathName = path;
  CString name(path);
  // For "C:\data\a.txt" the last backslash is at 7, and Mid(8) gives "a.txt". Without a backslash,
  // -1 + 1 is 0 and the whole name is used.
  SetTitle(name.Mid(name.ReverseFind('\\') + 1));
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path) {
  CFile file;
  // Open fills this object in on failure. It belongs to this function, so both ways out delete it.
  CFileException* error = new CFileException;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, error)) {
    ReportSaveLoadException(path, error, FALSE, 0);
    error->Delete();
    DeleteContents();
    return FALSE;
  }
  error->Delete();
  DeleteContents();
  SetModifiedFlag(FALSE);
  try {
    // The wait cursor and the archive live inside the try block, so both are gone before an error
    // box appears.
    CWaitCursor wait;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    file.Abort();
    // Half-loaded data goes before the report, because views may repaint while the message box is
    // up.
    DeleteContents();
    ReportSaveLoadException(path, e, FALSE, 0);
    e->Delete();
    return FALSE;
  }
  // Cleared again, since Serialize may have set the flag while filling the members.
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path) {
  // The new contents go into a file of their own beside the target, which
  // is replaced only once the archive closed without error.
  char temporary[MAX_PATH] = "";
  // A path of MAX_PATH characters or more leaves no room for the terminating null. An error code
  // of 0 names no system cause and is reported as badPath.
  if (std::strlen(path) >= MAX_PATH || !CFile::MakeTemporaryBeside(path, "sav", temporary)) {
    const LONG osError = static_cast<LONG>(::GetLastError());
    CFileException e(osError ? CFileException::OsErrorToException(osError) : CFileException::badPath, osError, path);
    ReportSaveLoadException(path, &e, TRUE, 0);
    return FALSE;
  }
  CFile file;
  CFileException* error = new CFileException;
  // Readers that open every new file at once (virus scanners, indexers)
  // may look into it; nobody else writes it.
  if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite, error)) {
    ::DeleteFileA(temporary);
    // The report names the target, as the user never chose the temporary file.
    ReportSaveLoadException(path, error, TRUE, 0);
    error->Delete();
    return FALSE;
  }
  error->Delete();
  try {
    CWaitCursor wait;
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    // Closed inside the try block, so an error on closing counts as a failed save and the target
    // is not replaced.
    file.Close();
  } catch (CException* e) {
    file.Abort();
    ::DeleteFileA(temporary);
    ReportSaveLoadException(path, e, TRUE, 0);
    e->Delete();
    return FALSE;
  }
  // On the disk before it takes the archive's place, replaced as every
  // file is: a target that another program holds is told as such.
  if (!CFile::ReplaceFlushed(temporary, path)) {
    // Read before DeleteFileA, which may change the last error.
    const LONG osError = static_cast<LONG>(::GetLastError());
    CFileException e(CFileException::OsErrorToException(osError), osError, path);
    ::DeleteFileA(temporary);
    ReportSaveLoadException(path, &e, TRUE, 0);
    return FALSE;
  }
  // Reached only on success, so after a failed save the document still counts as modified.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Frames go first; their views leave the document as they go.
  const BOOL autoDelete = m_bAutoDelete;
  // Off while the frames go, so that code that honours the flag when the last view leaves does not
  // delete the document during this function.
  m_bAutoDelete = FALSE;
  CFrameWnd* frames[16];
  int count = 0;
  // Frames are collected first because destroying one changes the view list. Two views in one
  // frame yield one entry, so it is destroyed once.
  for (POSITION pos = GetFirstViewPosition(); pos && count < 16;) {
    CFrameWnd* frame = GetNextView(pos)->GetParentFrame();
    bool seen = false;
    for (int i = 0; i < count; ++i) seen = seen || frames[i] == frame;
    if (frame && !seen) frames[count++] = frame;
  }
  for (int i = 0; i < count; ++i) frames[i]->DestroyWindow();
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // The object may be gone after this line; neither this function nor its caller may touch it
  // then.
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on and discard the contents. Cancel, a box that could not be shown
// and a failed save all give FALSE.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  if (name.IsEmpty()) name = "Untitled";
  CString text;
  text.Format("Save changes to %s?", static_cast<const char*>(name));
  switch (ShowMessageBox({nullptr, text, AfxGetAppName(), MB_YESNOCANCEL | MB_ICONEXCLAMATION, -1})) {
    case IDYES:
      return DoSave(nullptr);
    case IDNO:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::DoSave(const char* path) {
  // Works on a copy, so path may point into m_strPathName, which SetPathName overwrites.
  CString target(path ? path : static_cast<const char*>(m_strPathName));
  if (target.IsEmpty()) {
    char chosen[MAX_PATH] = "";
    // Offers the title as file name, cut to 259 characters plus the null.
    lstrcpynA(chosen, m_strTitle, MAX_PATH);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = DefaultModalOwner();
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    ModalWindowScope modal;
    // Cancelling here also makes SaveModified return FALSE, so the document stays open.
    if (!::GetSaveFileNameA(&ofn)) return FALSE;
    target = chosen;
  }
  if (!OnSaveDocument(target)) return FALSE;
  // Path and title change only after the save worked; a failed save under a new name keeps the old
  // ones.
  SetPathName(target);
  return TRUE;
}

void CDocument::ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT defaultPromptId) {
  char text[512] = "";
  // The exception's own text comes first, then the caller's prompt string, then a general sentence
  // with the path.
  if (!e || !e->GetErrorMessage(text, sizeof text) || !text[0]) {
    CString prompt;
    if (defaultPromptId && prompt.LoadString(defaultPromptId)) {
      lstrcpynA(text, prompt, sizeof text);
    } else {
      wsprintfA(text, saving ? "Failed to save document %s." : "Failed to open document %s.", path ? path : "");
    }
  }
  ShowMessageBox({nullptr, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION, -1});
}
