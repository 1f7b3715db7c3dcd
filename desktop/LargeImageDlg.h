// "Loading a large Image": use an image too large for memory from its
// file (choice 0), or copy it to the desktop reduced (choice 1).
#pragma once
#include "ClassLib.h"

class CLargeImageDlg : public CDialog {
 public:
  explicit CLargeImageDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  int choice;
};
