// "OCR Setup": the language the OCR engine reads, one radio button each;
// only the languages whose dictionary is installed can be chosen.
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"

class COcrSetupDlg : public CDialog {
 public:
  explicit COcrSetupDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_nLanguage;

 protected:
  void OnHelp();
  DECLARE_MESSAGE_MAP()
};
