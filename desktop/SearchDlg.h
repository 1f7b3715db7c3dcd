// "Search...": finds the stacks of every folder whose recognised text or
// title holds a text, and marks them for the Search Results folder.
#pragma once
#include "ClassLib.h"

class CKivDoc;

// How the dialog ends besides Cancel. Codes of their own: -1 is also what a
// dialog that could not be made answers.
constexpr INT_PTR kSearchFound = 100;
constexpr INT_PTR kSearchNotFound = 101;

// Bytes of each text file searched.
constexpr DWORD kSearchWindow = 100000;

class CSearchDlg : public CDialog {
 public:
  explicit CSearchDlg(CKivDoc* document, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void OnSearchTextChange();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  CKivDoc* document;
  HWND searchEdit = nullptr;
  HWND searchingText = nullptr;
  HWND findButton = nullptr;
  HWND progress = nullptr;
};

// Searches the text files of folder and the stacks' titles for text (lower
// case); marks what it finds and answers whether anything was.
BOOL SearchStacks(CKivDoc* document, const char* folder, const CString& lowerText, HWND progress);
