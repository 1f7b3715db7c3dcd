/*
 * Looks for a text in text files and stack titles and marks the stacks that match. OnOK stores the
 * entry, lowers its case and passes it to SearchStacks, which clears the old marks, walks the
 * folder once to count files for the progress bar and again to read them, and then checks the
 * titles. The comparison is plain strstr on lowered text, so the search text has to arrive in
 * lower case.
 */
#include "SearchDlg.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"

namespace {

constexpr DWORD kSearchHelpContext = 1009;
constexpr UINT kHelpCommand = 57670;

}  // namespace

BOOL SearchStacks(CKivDoc* document, const char* folder, const CString& lowerText, HWND progress) {
  document->ClearSearchMarks();
  BOOL found = FALSE;
  // The extra byte holds the zero written behind the data when a file fills the whole window.
  std::vector<char> buffer(kSearchWindow + 1);
  CString pattern;
  pattern.Format("%s\\%s", folder, "*.TXT");

  WIN32_FIND_DATAA entry;
  int count = 0;
  HANDLE find = ::FindFirstFileA(pattern, &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Directories are left out in both passes, so the bar's range counts the same entries the
      // second pass reads.
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (::FindNextFileA(find, &entry));
    ::FindClose(find);
  }
  if (progress) ::SendMessageA(progress, PBM_SETRANGE32, 0, count);

  const size_t textLength = static_cast<size_t>(lowerText.GetLength());
  find = ::FindFirstFileA(pattern, &entry);
  if (find != INVALID_HANDLE_VALUE) {
    int counter = 1;
    do {
      // In a do-while loop, continue goes to the condition, so FindNextFileA still moves on to the
      // next entry.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      CString path;
      path.Format("%s\\%s", folder, entry.cFileName);
      HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      DWORD read = 0;
      const BOOL ok = ::ReadFile(file, buffer.data(), kSearchWindow, &read, nullptr);
      ::CloseHandle(file);
      if (!ok) continue;
      buffer[read] = '\0';
      ::CharLowerBuffA(buffer.data(), read);
      // strstr stops at the first zero byte, so text behind one inside the file is not searched.
      // The length test only saves a search that could not match.
      if (textLength <= std::strlen(buffer.data()) && std::strstr(buffer.data(), lowerText))
        if (document->MarkStacksWithText(path)) found = TRUE;
      if (progress) ::SendMessageA(progress, PBM_SETPOS, counter, 0);
      ++counter;
    } while (::FindNextFileA(find, &entry));
    ::FindClose(find);
  }

  // Title matches add to the marks made from the files, so a stack counts when either its text or
  // its title matches.
  for (POSITION pos = document->desktop.GetHeadPosition(); pos;) {
    auto* stack = static_cast<CImageGroup*>(document->desktop.GetNext(pos));
    // Folded like the search text and the files, beyond ASCII as far as
    // the system's single-byte lower case goes.
    std::string title(stack->title);
    ::CharLowerBuffA(&title[0], static_cast<DWORD>(title.size()));
    if (std::strstr(title.c_str(), lowerText)) {
      stack->searchMark = 1;
      found = TRUE;
    }
  }
  return found;
}

CSearchDlg::CSearchDlg(CKivDoc* document, CWnd* parent) : CDialog(IDD_SEARCH, parent), document(document) {}

BOOL CSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  searchEdit = ::GetDlgItem(m_hWnd, IDC_SEARCH_TEXT);
  searchingText = ::GetDlgItem(m_hWnd, IDC_SEARCH_SEARCHING);
  findButton = ::GetDlgItem(m_hWnd, IDOK);
  progress = ::GetDlgItem(m_hWnd, IDC_SEARCH_PROGRESS);
  // The last search text comes back selected, so typing replaces it at once.
  const CString last = KivApp()->GetProfileString("Search", "MRU", "");
  ::SetWindowTextA(searchEdit, last);
  ::SendMessageA(searchEdit, EM_SETSEL, 0, -1);
  ::SendMessageA(searchEdit, EM_SCROLLCARET, 0, 0);
  // The text may be empty: Find Now follows it from the start.
  OnSearchTextChange();
  ::SetFocus(searchEdit);
  // FALSE tells Windows that the focus has been set here; with TRUE it would move to the default
  // control.
  return FALSE;
}

void CSearchDlg::OnSearchTextChange() {
  // findButton is still null if a change arrives before OnInitDialog has looked up the controls.
  if (findButton) ::EnableWindow(findButton, ::GetWindowTextLengthA(searchEdit) > 0);
}

void CSearchDlg::OnOK() {
  const int length = ::GetWindowTextLengthA(searchEdit);
  // An empty text would match every stack.
  if (length <= 0) return;
  ::EnableWindow(findButton, FALSE);
  ::EnableWindow(searchEdit, FALSE);
  std::vector<char> text(static_cast<size_t>(length) + 1);
  ::GetWindowTextA(searchEdit, text.data(), length + 1);
  CKivApp* app = KivApp();
  // Stored before the case is lowered, so the text comes back next time as it was typed.
  app->WriteProfileString("Search", "MRU", text.data());
  ::CharLowerBuffA(text.data(), static_cast<DWORD>(std::strlen(text.data())));
  ::ShowWindow(progress, SW_SHOW);
  ::ShowWindow(searchingText, SW_SHOW);
  const BOOL found = SearchStacks(document, app->dataFolder, text.data(), progress);
  EndDialog(found ? static_cast<int>(kSearchFound) : static_cast<int>(kSearchNotFound));
}

void CSearchDlg::OnHelp() { KivApp()->WinHelp(kSearchHelpContext); }

BEGIN_MESSAGE_MAP(CSearchDlg, CDialog)
  ON_CONTROL(EN_CHANGE, IDC_SEARCH_TEXT, OnSearchTextChange)
  ON_COMMAND(kHelpCommand, OnHelp)
END_MESSAGE_MAP()
