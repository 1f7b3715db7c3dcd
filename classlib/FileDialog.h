// The common open and save dialogs. Filters are given as pairs separated
// by "|". A test installs a handler to answer in the user's place; without
// one the real dialog runs.
#pragma once
#include "CString.h"
#include "Collections.h"
#include "Wnd.h"

#include <commdlg.h>

#include <functional>

// Gets the filled structure; returns TRUE for OK (after writing the chosen
// file names into lpstrFile and setting nFilterIndex and Flags).
typedef std::function<BOOL(OPENFILENAMEA&)> FileDialogHandler;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

class CFileDialog {
 public:
  CFileDialog(BOOL openDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  INT_PTR DoModal();
  CString GetPathName() const;
  // The chosen files one by one (several with OFN_ALLOWMULTISELECT).
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

  OPENFILENAMEA m_ofn;

 private:
  BOOL m_bOpenFileDialog;
  CString m_strFilter;
  CString m_strDefaultExtension;
  std::vector<char> m_fileBuffer;
  std::vector<char> m_filterBuffer;
};
