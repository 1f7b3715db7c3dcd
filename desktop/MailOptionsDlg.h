// "Send Mail": what goes into the message; the two text choices only when
// text recognition is there.
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"

class CMailOptionsDlg : public CDialog {
 public:
  explicit CMailOptionsDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Fields, in this order.
  int m_bAttachImage;
  int m_bInsertText;
  int m_bAttachRtf;
  int m_bTextEnabled;
};
