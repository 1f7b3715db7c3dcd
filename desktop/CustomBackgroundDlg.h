// "Set Custom Background": the one page of the selected stack becomes the
// desktop's background picture (CustBack.bmp in the program folder), or
// that file goes and the built-in picture comes back.
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"

class CImageGroup;

class CCustomBackgroundDlg : public CDialog {
 public:
  // stack may be null: then only Restore Background is offered.
  CCustomBackgroundDlg(CImageGroup* stack, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Fields, in this order.
  CButton restoreButton, setButton;
  CString coloursText, dimensionsText, imageTitle;
  CImageGroup* stack;

 protected:
  void OnSetBackground();
  void OnRestoreBackground();
  void OnHelp();
  DECLARE_MESSAGE_MAP()
};

// The program folder's background picture.
CString CustomBackgroundPath();
