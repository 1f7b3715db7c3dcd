// "Loading a large Image": use an image too large for memory from its
// file (choice 0), or copy it to the desktop reduced (choice 1).
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"

class CLargeImageDlg : public CDialog {
 public:
  explicit CLargeImageDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;

  int choice;
};
