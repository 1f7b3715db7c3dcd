// The "Basic Settings" tool window: the current job's image type (colour,
// gray, line art, halftone with its screen), resolution in steps of 1 and
// 100, Flip and Invert, and on scanners with a transparency adapter the
// scan material (reflective, positive slide, negative film of a brand).
#pragma once
#include "CheckBitmapButton.h"
#include "ScanWindowLinks.h"
#include "ToolWindow.h"
#include "UISpinButton.h"

class CMenu;

class CBasicSettingsDlg : public ToolWindow, public ResolutionLink, public StepOwner {
 public:
  explicit CBasicSettingsDlg(CWnd* owner);
  ~CBasicSettingsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // dpi >= 0 becomes the record's resolution; the digit box is redrawn
  // with the record's resolution (-1 only redraws).
  void ShowResolution(int dpi) override;
  void OnColour();
  void OnGray();
  void OnLineArt();
  void OnHalftone();
  void SetReflective();
  void SetFilmBrand(int brand);
  // One step of the pressed step button.
  void StepResolution();
  void StepPressed() override;

  // How a popup menu is shown (replaced by tests, which cannot answer a
  // menu's own message loop): the chosen command arrives as WM_COMMAND.
  using MenuTracker = void (*)(HMENU popup, int x, int y, HWND owner);
  static MenuTracker trackMenu;

  int negativeSelected;
  int positiveSelected;
  int reflectiveSelected;
  CCheckBitmapButton halftoneButton, grayButton, colourButton, lineArtButton;
  UISpinButton plusOneButton, minusOneButton, plusHundredButton, minusHundredButton;
  CCheckBitmapButton flipButton, invertButton, reflectiveButton, positiveButton, negativeButton;
  CCheckBitmapButton* currentTypeButton;
  int filmBrand;
  int halftoneIndex;
  RECT digitBox;
  int digitX[4];

 protected:
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);
  void OnTimer(UINT_PTR id);
  void OnFlip();
  void OnInvert();
  void OnPositive();
  void OnNegative();
  DECLARE_MESSAGE_MAP()

 private:
  void selectType(CCheckBitmapButton* button);
  void typeChanged();
  void showMaterial();
  void selectMaterial(int* flag);
  void transparencyUnavailable();
  void drawResolution(BOOL clear);
  void popupAt(UINT menuId, UINT checkedItem, CWnd& button);
};
