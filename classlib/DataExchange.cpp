/*
 * Moves values between a dialog's controls and its members. UpdateData makes a CDataExchange and
 * runs DoDataExchange, whose DDX calls copy in the direction of m_bSaveAndValidate and whose DDV
 * calls check. They share m_idLastControl, so a DDV call must directly follow the DDX call for its
 * control. A failed check throws out of DoDataExchange, so later fields are not read.
 */
#include "DataExchange.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MessageBoxSeam.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CUserException, CException)

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog), m_idLastControl(0) {}

HWND CDataExchange::PrepareCtrl(int id) {
  m_idLastControl = id;
  return ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
}

// The exception is made on the heap and thrown by pointer; UpdateData's handler frees it with
// Delete.
void CDataExchange::Fail() {
  if (HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl)) ::SetFocus(control);
  throw new CUserException;
}

namespace {

void tell(CDataExchange* dx, const char* text) {
  ShowMessageBox({dx->m_pDlgWnd->m_hWnd, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION, -1});
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    ::SetWindowTextA(control, value);
    return;
  }
  const int length = ::GetWindowTextLengthA(control);
  std::vector<char> text(static_cast<size_t>(length) + 1);
  ::GetWindowTextA(control, text.data(), length + 1);
  value = text.data();
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ::SetWindowTextA(control, text);
    return;
  }
  // Stays an empty string if nothing can be read, and so is refused below.
  char text[64] = "";
  ::GetWindowTextA(control, text, sizeof text);
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // end == text means no digits were found, and a char left at *end means trailing text: "12 "
  // passes, "12a" and "" do not. Fail throws, so value keeps its old number.
  if (!end || end == text || *end) {
    tell(dx, "Please enter an integer.");
    dx->Fail();
  }
  value = static_cast<int>(number);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  // Stays -1 when no button in the group is checked.
  if (dx->m_bSaveAndValidate) value = -1;
  // The group: this button and the radio buttons after it up to the next WS_GROUP.
  int index = 0;
  for (HWND button = control; button; button = ::GetWindow(button, GW_HWNDNEXT)) {
    // The first button normally carries WS_GROUP itself, so only later ones can end the group.
    if (button != control && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP)) break;
    // Other controls in the group are passed over without using up an index.
    if (!(::SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // With three buttons and the second checked, saving gives 1. Loading 1 checks that one and
    // clears the others; loading -1 clears all.
    ++index;
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  char text[128];
  std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", minimum, maximum);
  tell(dx, text);
  dx->Fail();
}

// When loading, sets the edit control's typing limit; the length is checked only when saving.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum) {
  if (!dx->m_bSaveAndValidate) {
    ::SendMessageA(::GetDlgItem(dx->m_pDlgWnd->m_hWnd, dx->m_idLastControl), EM_LIMITTEXT, static_cast<WPARAM>(maximum), 0);
    return;
  }
  if (value.GetLength() <= maximum) return;
  char text[128];
  std::snprintf(text, sizeof text, "Enter no more than %d characters.", maximum);
  tell(dx, text);
  dx->Fail();
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Members stored before a failed check keep their new values. Only CUserException is caught; other
// exceptions pass to the caller.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}
