// "Fax Enhancement": the first page of one black and white stack
// straightened by an angle (typed, set on the ruler, suggested or
// detected) and cleaned of specks, with one undo.
#pragma once
#include "ImagePageDlg.h"
#include "RulerWnd.h"

// The angle in the text: the first character of WIN.INI [Intl] sDecimal
// ("." when unset) as the separator.
char DecimalSeparator();
CString FormatAngle(double degrees);
// The typed text as degrees, reduced to -360 .. 360; not finite when it
// names no finite number.
double ParseAngle(const char* text);

class CFaxEnhanceDlg : public CImagePageDlg {
 public:
  CFaxEnhanceDlg(CImageGroup* stack, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnRulerAngle(double degrees);

  // Fields besides the shared ones, in this order.
  CButton undoButton, applyButton;
  CEdit angleEdit;
  CScrollBar cleaningBar;
  CString angleText;
  CRulerWnd ruler;
  double angle;
  int level;

 protected:
  void showCurrentImage() override;
  CWnd* zoomFocusFallback() override { return &angleEdit; }
  void OnApply();
  void OnAuto();
  void OnSuggest();
  void OnAngleChanged();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  void updateApplyUndo();
  void writeAngleText();
  // De-skews by the angle from progress start and cleans from middle (from
  // start when nothing turned); the result becomes the current image.
  void enhance(int start, int middle);
  bool writingAngle = false;
};
