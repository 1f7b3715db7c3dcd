// Dialog data exchange: members to controls (loading) and back with checks
// (saving). A failed check tells the user, puts the focus on the control
// and throws CUserException, which UpdateData turns into FALSE.
#pragma once
#include "Dialog.h"
#include "Exceptions.h"

class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);
  HWND PrepareCtrl(int id);
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// value is the index of the checked button in the group starting at id, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum);
