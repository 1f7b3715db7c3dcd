// Property sheets over the common controls' sheet, in particular wizards:
// pages from dialog templates, Back/Next/Finish, and a modal run that
// reports how the user left it.
#pragma once
#include "Dialog.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

// The wizard's buttons as commands, and DoModal's result after Finish.
#define ID_WIZBACK 12323
#define ID_WIZNEXT 12324
#define ID_WIZFINISH 12325

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT templateId);

  // The page becomes the current one: FALSE refuses.
  virtual BOOL OnSetActive();
  // The page is left: FALSE keeps it (the base checks its data).
  virtual BOOL OnKillActive();
  // Back and Next: 0 goes to the neighbouring page, -1 stays, a dialog
  // template id goes to that page.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  // Finish: FALSE keeps the wizard open.
  virtual BOOL OnWizardFinish();
  // Cancel: FALSE keeps the sheet open.
  virtual BOOL OnQueryCancel();

  // Enter and Esc belong to the sheet, not to the page.
  void OnOK() override {}
  void OnCancel() override {}

  CPropertySheet* GetSheet() const { return sheet; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  friend class CPropertySheet;
  friend INT_PTR CALLBACK PropertyPageProc(HWND, UINT, WPARAM, LPARAM);
  CPropertySheet* sheet = nullptr;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages.size()); }
  CPropertyPage* GetPage(int index) const { return pages[static_cast<size_t>(index)]; }
  CPropertyPage* GetActivePage() const;
  void SetWizardMode() { wizard = true; }
  // PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH, PSWIZB_DISABLEDFINISH.
  void SetWizardButtons(DWORD flags);

  // Runs the sheet; a wizard gives ID_WIZFINISH or IDCANCEL, a sheet IDOK
  // or IDCANCEL; -1 when it could not be shown.
  virtual INT_PTR DoModal();
  // Ends the sheet from a page, as if Finish (ID_WIZFINISH, IDOK) or
  // Cancel had been pressed, without asking the pages.
  void EndDialog(int result);

 private:
  friend class CPropertyPage;
  friend int CALLBACK PropertySheetCallback(HWND, UINT, LPARAM);
  HWND sheetWindow() const;
  CString caption;
  CWnd* parentWnd;
  UINT startPage;
  bool wizard = false;
  bool ending = false;
  INT_PTR modalResult = IDCANCEL;
  std::vector<CPropertyPage*> pages;
};
