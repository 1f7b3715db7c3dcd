// "World Wide Web": the web link's last resort when no browser opens the
// program's site; it shows the address so that the user can copy it.
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"

class CWebLinkDlg : public CDialog {
 public:
  explicit CWebLinkDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;

  CString url;
};
