// The About box: program title and version, and the little clip of pages
// landing on a stack.
#pragma once
#include "AnimateCtrl.h"
#include "ClassLib.h"

class CKivAboutDlg : public CDialog {
 public:
  CKivAboutDlg();
  BOOL OnInitDialog() override;

  CAnimateCtrl animation;
};
