// Dialogs from the dialog templates of the module that owns them (the
// resource handle), modal or modeless. A modeless dialog needs nothing
// from the loop that pumps its messages: a library's dialog works in any
// host program's loop, with or without IsDialogMessage.
#pragma once
#include "Wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(const char* templateName, CWnd* parent = nullptr);

  // Modeless: creates the dialog (visible when its template says so).
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL Create(const char* templateName, CWnd* parent = nullptr);
  // Modal: runs the dialog and returns EndDialog's result, -1 when it
  // could not be created.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  // OnInitDialog fills the controls from the members (UpdateData(FALSE)),
  // OnOK reads them back and ends only when they are valid.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  // Exchanges members and controls through the DDX_ and DDV_ routines
  // (DataExchange.h); FALSE when a value failed its check.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(class CDataExchange* dx);
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* msg) override;

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(RECT* rect) const;

  UINT m_nIDHelp;

 protected:
  const char* m_lpszTemplateName;
  CWnd* m_pParentWnd;
  bool m_bModal;        // DoModal is running for this dialog
  bool m_bEndModal;     // EndDialog was called: DoModal's loop ends
  INT_PTR m_nModalResult;
  HWND m_hWndModalOwner;   // the top-level window DoModal disabled
  bool m_bReenableOwner;   // it was enabled before and is not yet again

  // F1 (the system's WM_HELP): the dialog's Help button as if pressed,
  // else the application's help for the dialog's resource.
  LRESULT OnHelpInfo(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  HWND createFromTemplate(HWND parent);
  void giveBackToOwner();
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of every CDialog: runs OnInitDialog; everything
// else goes through the window's message map first.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
