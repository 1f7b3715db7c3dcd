// The Copy Machine: the default printer, copies, image size, brightness
// and contrast, and the big button that prints the selected stack that
// many times.
#pragma once
#include "ClassLib.h"
#include "Controls.h"
#include "Dialog.h"

class CKivDoc;

class CCopyMachineDlg : public CDialog {
 public:
  CCopyMachineDlg(CKivDoc* document, CWnd* parent);

  // Members, in this order.
  CScrollBar sizeBar, brightnessBar, contrastBar;
  int copies;
  CString printerText, sizeText;
  int size, brightness, contrast;
  CBitmapButton pressButton;

  CSpinButtonCtrl copiesSpin;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnSetup();
  void OnCopy();
  void OnHelp();
  void RefreshPrinterText();

 private:
  CKivDoc* document;
  DECLARE_MESSAGE_MAP()
};
