// "Save First": for programs that take no hand-over file, the user saves
// the stack as an image or as text himself before the program starts.
#pragma once
#include "ClassLib.h"
#include "Controls.h"
#include "DataExchange.h"

class CSaveFirstDlg : public CDialog {
 public:
  explicit CSaveFirstDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Fields, in this order.
  CButton textButton;
  int choice;       // 0 image, 1 text
  int textAllowed;  // 1 when the text choice may be taken
};
