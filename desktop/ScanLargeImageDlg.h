// "Scanning a large Image": a scanned page too large for memory is saved
// to a file of the user's choice (choice 0) or copied to the desktop at a
// reduced resolution (choice 1).
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"

class CScanLargeImageDlg : public CDialog {
 public:
  explicit CScanLargeImageDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  int choice;
};
