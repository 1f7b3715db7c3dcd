// "Fax Enhancement": the first page of one black and white stack
// straightened by an angle (typed, set on the ruler, suggested or
// detected) and cleaned of specks, with one undo.
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"
#include "ImageWnd.h"
#include "RulerWnd.h"

class CImage;
class CImageGroup;

// The angle in the text: the first character of WIN.INI [Intl] sDecimal
// ("." when unset) as the separator.
char DecimalSeparator();
CString FormatAngle(double degrees);
// The typed text as degrees, reduced to -360 .. 360; not finite when it
// names no finite number.
double ParseAngle(const char* text);

class CFaxEnhanceDlg : public CDialog {
 public:
  CFaxEnhanceDlg(CImageGroup* stack, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  void OnRulerAngle(double degrees);

  // Fields, in this order.
  CButton undoButton, applyButton;
  CEdit angleEdit;
  CScrollBar cleaningBar;
  CButton zoomOutButton, zoomInButton, fitButton;
  CString zoomText, angleText;
  CImageWnd view;
  CRulerWnd ruler;
  CImageGroup* stack;
  CImage* page;
  int largestZoom;
  int current;
  int previous;
  RECT frame;
  double angle;
  int level;

 protected:
  void OnZoomIn();
  void OnZoomOut();
  void OnFit();
  void OnApply();
  void OnUndo();
  void OnAuto();
  void OnSuggest();
  void OnAngleChanged();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnHelp();
  BOOL OnQueryNewPalette();
  DECLARE_MESSAGE_MAP()

 private:
  void showCurrentImage();
  void updateZoomButtons();
  void updateApplyUndo();
  void writeAngleText();
  void replaceCurrent(int image);
  int pageImage() const;
  bool writingAngle = false;
};
