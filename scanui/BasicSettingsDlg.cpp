/*
 * Edits image type, resolution, material and orientation by writing straight into currentSettings
 * and the main dialog, then brings the buttons, digits and other windows into line. Type and
 * material each have one checked button; the material is also stored in theIniSettings. Spin
 * presses and the repeat timer both lead to StepResolution, while choices from the halftone and
 * film menus come back through OnCommand. The globals can be null in most handlers, which then
 * update only their own buttons or do nothing.
 */
#include "BasicSettingsDlg.h"

#include "CString.h"
#include "PanelLayout.h"
#include "Counter.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "IniSettings.h"
#include "JobList.h"
#include "Menu.h"
#include "MessageBoxSeam.h"
#include "ScannerDialog.h"
#include "ScannerSession.h"
#include "ToneCurves.h"
#include "WinApp.h"

namespace {

enum : int {
  IDC_COLOUR = 153, IDC_GRAY = 154, IDC_LINE_ART = 155, IDC_HALFTONE = 156,
  IDC_PLUS_ONE = 162, IDC_MINUS_ONE = 163, IDC_PLUS_HUNDRED = 164, IDC_MINUS_HUNDRED = 165,
  IDC_REFLECTIVE = 129, IDC_POSITIVE = 132, IDC_NEGATIVE = 361, IDC_FLIP = 363, IDC_INVERT = 364,
  IDC_LABEL = 137, IDC_DIGIT_BOX = 170,
};
// The command ranges map to indexes by subtracting the first id: 2053 is halftone index 3, and
// 2504 is film brand 1.
enum : UINT {
  IDM_HALFTONE = 304, ID_HALFTONE_FIRST = 2050, ID_HALFTONE_LAST = 2061,
  IDM_FILM = 2502, ID_FILM_FIRST = 2503, ID_FILM_LAST = 2506,
  IDS_RESOLUTION = 21300, IDS_NO_ADAPTER = 30003,
};

// The first 13 rows are paired by index with the buttons array in the constructor, so a row moved
// here must move there too. The last two have no bitmaps and only place the label and the digit
// box. The material buttons overlap flip and invert, which works because OnInitDialog hides one of
// the two groups.
const PanelButton kButtons[] = {
    {{IDC_COLOUR, 28, 94, 57, 29}, {260, 261, 260, 262}, 21183},
    {{IDC_GRAY, 94, 94, 57, 29}, {263, 264, 263, 265}, 21184},
    {{IDC_LINE_ART, 160, 94, 57, 29}, {266, 267, 266, 268}, 21185},
    {{IDC_HALFTONE, 226, 94, 57, 29}, {269, 270, 269, 271}, 21186},
    {{IDC_MINUS_HUNDRED, 29, 165, 30, 31}, {281, 282, 0, 0}, 21190},
    {{IDC_MINUS_ONE, 69, 165, 30, 31}, {275, 276, 0, 0}, 21189},
    {{IDC_PLUS_ONE, 211, 165, 30, 31}, {272, 273, 0, 0}, 21187},
    {{IDC_PLUS_HUNDRED, 251, 165, 30, 31}, {278, 279, 0, 0}, 21188},
    {{IDC_REFLECTIVE, 30, 13, 63, 55}, {314, 315, 0, 0}, 21181},
    {{IDC_POSITIVE, 100, 13, 63, 55}, {310, 311, 0, 0}, 2206},
    {{IDC_NEGATIVE, 170, 13, 63, 55}, {476, 477, 0, 0}, 30001},
    {{IDC_FLIP, 84, 26, 64, 56}, {483, 484, 0, 0}, 30004},
    {{IDC_INVERT, 166, 26, 64, 56}, {485, 486, 0, 0}, 30005},
    {{IDC_LABEL, 112, 134, 92, 15}, {0, 0, 0, 0}, 0},
    {{IDC_DIGIT_BOX, 110, 154, 91, 53}, {0, 0, 0, 0}, 0},
};

// Without TPM_RETURNCMD the choice reaches owner as a WM_COMMAND, which OnCommand recognises by
// its id.
void trackPopupMenu(HMENU popup, int x, int y, HWND owner) {
  ::TrackPopupMenu(popup, TPM_LEFTALIGN, x, y, 0, owner, nullptr);
}

}  // namespace

CBasicSettingsDlg::MenuTracker CBasicSettingsDlg::trackMenu = trackPopupMenu;

BEGIN_MESSAGE_MAP(CBasicSettingsDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_COMMAND(IDC_COLOUR, OnColour)
  ON_COMMAND(IDC_GRAY, OnGray)
  ON_COMMAND(IDC_LINE_ART, OnLineArt)
  ON_COMMAND(IDC_HALFTONE, OnHalftone)
  ON_COMMAND(IDC_REFLECTIVE, SetReflective)
  ON_COMMAND(IDC_POSITIVE, OnPositive)
  ON_COMMAND(IDC_NEGATIVE, OnNegative)
  ON_COMMAND(IDC_FLIP, OnFlip)
  ON_COMMAND(IDC_INVERT, OnInvert)
END_MESSAGE_MAP()

CBasicSettingsDlg::CBasicSettingsDlg(CWnd* owner)
    : ToolWindow(IDD_BASIC, owner, Panel{}),
      negativeSelected(0),
      positiveSelected(0),
      reflectiveSelected(0),
      currentTypeButton(nullptr),
      filmBrand(0),
      halftoneIndex(0),
      digitBox{0, 0, 0, 0},
      digitX{0, 0, 0, 0} {
  CBitmapButton* buttons[] = {&colourButton, &grayButton, &lineArtButton, &halftoneButton,
                              &minusHundredButton, &minusOneButton, &plusOneButton, &plusHundredButton,
                              &reflectiveButton, &positiveButton, &negativeButton, &flipButton, &invertButton};
  for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i) {
    const PanelButton& b = kButtons[i];
    buttons[i]->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3]);
    // The cast is not checked at run time, so a button added to the array must derive from
    // BubBmpButton.
    static_cast<BubBmpButton*>(buttons[i])->SetTipId(b.tip);
  }
  CreatePanel();
  if (m_hWnd) scanWindowLinks.basic = this;
}

CBasicSettingsDlg::~CBasicSettingsDlg() {
  // The link is cleared only while it still points here, so another window that has taken it over
  // keeps it.
  if (scanWindowLinks.basic == this) scanWindowLinks.basic = nullptr;
}

BOOL CBasicSettingsDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  PlaceControls(m_hWnd, kButtons);
  CCheckBitmapButton* checks[] = {&flipButton, &invertButton, &reflectiveButton, &positiveButton, &negativeButton,
                                  &colourButton, &grayButton, &lineArtButton, &halftoneButton};
  const int checkIds[] = {IDC_FLIP, IDC_INVERT, IDC_REFLECTIVE, IDC_POSITIVE, IDC_NEGATIVE,
                          IDC_COLOUR, IDC_GRAY, IDC_LINE_ART, IDC_HALFTONE};
  for (int i = 0; i < 9; ++i) {
    checks[i]->SubclassDlgItem(static_cast<UINT>(checkIds[i]), this);
    checks[i]->SizeToContent();
    checks[i]->SetCheck(0);
  }
  UISpinButton* steps[] = {&plusOneButton, &minusOneButton, &plusHundredButton, &minusHundredButton};
  const int stepIds[] = {IDC_PLUS_ONE, IDC_MINUS_ONE, IDC_PLUS_HUNDRED, IDC_MINUS_HUNDRED};
  for (int i = 0; i < 4; ++i) {
    steps[i]->SubclassDlgItem(static_cast<UINT>(stepIds[i]), this);
    steps[i]->SizeToContent();
    steps[i]->SetOwnerKind(OWNER_BASIC);
  }
  // A reference into the main dialog, which must therefore exist before this window is
  // initialised; the reset below changes its flag too. 0 is reflective, 1 is positive, and 2 or
  // more is negative with the film brand added, so 4 means brand 2.
  int& material = theScannerDialog->materialFlag;
  if (material > 1) filmBrand = material - 2;
  if (material == 0) {
    selectMaterial(&reflectiveSelected);
    environmentPair[0] = 1;
  } else if (material == 1) {
    selectMaterial(&positiveSelected);
  } else {
    selectMaterial(&negativeSelected);
  }
  const bool transparencyModel = GetDeviceType() == 3;
  // On device type 3 with deviceFlags other than 0x20, a film material cannot stand: buttons,
  // environment pair, dialog flag and stored setting all go back to reflective together.
  if (transparencyModel && initRecord.deviceFlags != 0x20) {
    selectMaterial(&reflectiveSelected);
    environmentPair[0] = 1;
    environmentPair[1] = 0;
    material = 0;
    theIniSettings.SetMaterial(0);
  }
  showMaterial();
  static const int kMaterialIds[] = {IDC_REFLECTIVE, IDC_POSITIVE, IDC_NEGATIVE};
  static const int kOrientationIds[] = {IDC_FLIP, IDC_INVERT};
  // Device type 3 offers the materials, other devices flip and invert.
  if (transparencyModel) {
    for (int id : kOrientationIds) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  } else {
    for (int id : kMaterialIds) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  }
  SubclassControls3d();
  // Only a starting value, with no button checked yet; OnShowWindow picks the button that matches
  // the settings.
  currentTypeButton = &grayButton;
  halftoneIndex = 0;
  GetControlRect(IDC_DIGIT_BOX, &digitBox);
  // Four equal digit cells, thousands first. A box 91 wide gives a quarter of 22 and cells at 0,
  // 22, 44 and 66 from its left edge; the 3 pixels left over stay at the right.
  const int quarter = (digitBox.right - digitBox.left) / 4;
  for (int i = 0; i < 4; ++i) digitX[i] = digitBox.left + i * quarter;
  return TRUE;
}

// flag must point to one of the three members cleared here, so that exactly one is set afterwards.
// The buttons keep their old look until showMaterial runs.
void CBasicSettingsDlg::selectMaterial(int* flag) {
  negativeSelected = positiveSelected = reflectiveSelected = 0;
  *flag = 1;
}

void CBasicSettingsDlg::showMaterial() {
  reflectiveButton.SetCheck(reflectiveSelected ? 1 : 0);
  positiveButton.SetCheck(positiveSelected ? 1 : 0);
  negativeButton.SetCheck(negativeSelected ? 1 : 0);
}

// Draws at once, outside WM_PAINT, and so needs an existing window. With clear set the frame is
// redrawn first, which removes digits left over from a longer number.
void CBasicSettingsDlg::drawResolution(BOOL clear) {
  if (!m_hWnd || !currentSettings) return;
  CClientDC dc(this);
  if (clear) DrawDigitFrame(&dc, &digitBox);
  DrawNumber(&dc, currentSettings->resolution, digitX[0], digitX[1], digitX[2], digitX[3], digitBox.top);
}

// A negative dpi only redraws. Other values are stored as given, without the limits StepResolution
// applies, so the caller must keep them in range.
void CBasicSettingsDlg::ShowResolution(int dpi) {
  if (!currentSettings) return;
  if (dpi >= 0) currentSettings->resolution = static_cast<uint16_t>(dpi);
  drawResolution(TRUE);
}

void CBasicSettingsDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (!show || !currentSettings) return;
  const int type = currentSettings->imageType;
  // Halftone is what remains when no other type matches; the distance from
  // IMAGE_TYPE_HALFTONE_FIRST then tells which menu entry to check.
  CCheckBitmapButton* chosen = &halftoneButton;
  if (type == IMAGE_TYPE_COLOUR)
    chosen = &colourButton;
  else if (type == IMAGE_TYPE_GRAY)
    chosen = &grayButton;
  else if (type == IMAGE_TYPE_LINE_ART)
    chosen = &lineArtButton;
  else
    halftoneIndex = type - IMAGE_TYPE_HALFTONE_FIRST;
  selectType(chosen);
  showMaterial();
  flipButton.SetCheck(currentSettings->flip ? 1 : 0);
  invertButton.SetCheck(currentSettings->invert ? 1 : 0);
  drawResolution(TRUE);
}

void CBasicSettingsDlg::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  DrawDigitFrame(&dc, &digitBox);
  if (currentSettings)
    DrawNumber(&dc, currentSettings->resolution, digitX[0], digitX[1], digitX[2], digitX[3], digitBox.top);
  RECT label = {};
  GetControlRect(IDC_LABEL, &label);
  CString text;
  if (text.LoadString(IDS_RESOLUTION)) {
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(label.left, label.top, text, text.GetLength());
  }
}

// The old button is unchecked first, so that choosing the current one again leaves it checked.
void CBasicSettingsDlg::selectType(CCheckBitmapButton* button) {
  if (currentTypeButton) currentTypeButton->SetCheck(0);
  currentTypeButton = button;
  button->SetCheck(1);
}

// What the main dialog shows for the image type.
void CBasicSettingsDlg::typeChanged() {
  CScannerDialog* dialog = theScannerDialog;
  if (!dialog) return;
  dialog->EnableToneButtons();
  dialog->RefreshToolWindows();
  dialog->UpdateToneButtonTip();
  dialog->bcButton.DrawPressed(0);
  dialog->UpdateScanInfo();
}

void CBasicSettingsDlg::OnColour() {
  selectType(&colourButton);
  if (!currentSettings) return;
  // Image type, pixel type and depth belong together and are all set before typeChanged, so that
  // the windows it updates find the new values.
  currentSettings->imageType = IMAGE_TYPE_COLOUR;
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  SetSampleDepth(currentSettings, 8);
  typeChanged();
  // The colour photo preset calls this handler itself and must keep its index; under another
  // preset the choice makes the settings user defined.
  if (theScannerDialog && theScannerDialog->presetIndex != PRESET_COLOUR_PHOTO)
    theScannerDialog->presetIndex = PRESET_USER;
}

void CBasicSettingsDlg::OnGray() {
  selectType(&grayButton);
  if (!currentSettings) return;
  currentSettings->imageType = IMAGE_TYPE_GRAY;
  currentSettings->pixelType = PIXEL_TYPE_ONE_CHANNEL;
  SetSampleDepth(currentSettings, 8);
  typeChanged();
  if (theScannerDialog && theScannerDialog->presetIndex != PRESET_GRAY_PHOTO)
    theScannerDialog->presetIndex = PRESET_USER;
}

void CBasicSettingsDlg::OnLineArt() {
  selectType(&lineArtButton);
  if (!currentSettings) return;
  currentSettings->imageType = IMAGE_TYPE_LINE_ART;
  currentSettings->pixelType = PIXEL_TYPE_ONE_CHANNEL;
  SetSampleDepth(currentSettings, 1);
  typeChanged();
  if (!theScannerDialog) return;
  // Only the two photo presets are dropped. Text document and business card lie above PRESET_USER
  // and are line art themselves, so they stay.
  if (theScannerDialog->presetIndex < PRESET_USER) theScannerDialog->presetIndex = PRESET_USER;
  theScannerDialog->DestroyGammaWindow(1);
}

// button supplies only the position, its top left corner on the screen. The menu is destroyed when
// this method returns, so trackMenu must be finished with the handle by then.
void CBasicSettingsDlg::popupAt(UINT menuId, UINT checkedItem, CWnd& button) {
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  popup->CheckMenuItem(checkedItem, MF_BYCOMMAND | MF_CHECKED);
  RECT r;
  button.GetWindowRect(&r);
  trackMenu(popup->m_hMenu, r.left, r.top, m_hWnd);
}

void CBasicSettingsDlg::OnHalftone() {
  if (currentTypeButton) currentTypeButton->SetCheck(0);
  popupAt(IDM_HALFTONE, ID_HALFTONE_FIRST + static_cast<UINT>(halftoneIndex), halftoneButton);
  selectType(&halftoneButton);
  if (!currentSettings) return;
  // This runs even if the menu was dismissed: a halftone type already set is kept, and a lower
  // type becomes the first halftone.
  if (currentSettings->imageType < IMAGE_TYPE_HALFTONE_FIRST) currentSettings->imageType = IMAGE_TYPE_HALFTONE_FIRST;
  currentSettings->pixelType = PIXEL_TYPE_ONE_CHANNEL;
  SetSampleDepth(currentSettings, 1);
  typeChanged();
  if (!theScannerDialog) return;
  theScannerDialog->presetIndex = PRESET_USER;
  theScannerDialog->DestroyGammaWindow(1);
}

// Takes the menu choices by id range before the message map is searched. Id 2055 gives index 5 and
// image type IMAGE_TYPE_HALFTONE_FIRST + 5; pixel type and depth are left to OnHalftone.
BOOL CBasicSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= ID_HALFTONE_FIRST && id <= ID_HALFTONE_LAST) {
    halftoneIndex = static_cast<int>(id - ID_HALFTONE_FIRST);
    if (currentSettings) currentSettings->imageType = static_cast<uint16_t>(IMAGE_TYPE_HALFTONE_FIRST + halftoneIndex);
    return TRUE;
  }
  if (id >= ID_FILM_FIRST && id <= ID_FILM_LAST) {
    filmBrand = static_cast<int>(id - ID_FILM_FIRST);
    SetFilmBrand(filmBrand);
    return TRUE;
  }
  return ToolWindow::OnCommand(wParam, lParam);
}

// A press makes the settings user defined; the repeats in OnTimer only step.
void CBasicSettingsDlg::StepPressed() {
  StepResolution();
  if (theScannerDialog) theScannerDialog->presetIndex = PRESET_USER;
}

void CBasicSettingsDlg::OnTimer(UINT_PTR id) {
  if (id == SPIN_REPEAT_TIMER) {
    StepResolution();
    return;
  }
  Default();
}

// Moves the resolution by 1 or 100 according to which button is held, and does nothing when none
// is. Upward steps stop at maxResolution, downward steps at 1. cell is the digit that rolls,
// counted from the thousands at 0, so 1 is the hundreds and 3 the ones.
void CBasicSettingsDlg::StepResolution() {
  if (!currentSettings) return;
  uint16_t& dpi = currentSettings->resolution;
  const int before = dpi;
  const int maximum = capabilityRecord.maxResolution;
  int cell = -1;
  BOOL up = TRUE;
  BOOL clear = FALSE;
  if (plusOneButton.spinPressed) {
    dpi = static_cast<uint16_t>(dpi + 1);
    if (dpi > maximum) dpi = static_cast<uint16_t>(maximum);
    cell = 3;
  } else if (plusHundredButton.spinPressed) {
    dpi = static_cast<uint16_t>(dpi + 100);
    if (dpi > maximum) dpi = static_cast<uint16_t>(maximum);
    cell = 1;
  } else if (minusOneButton.spinPressed) {
    // One digit fewer: the box is cleared before the smaller number.
    clear = dpi == 1000 || dpi == 100 || dpi == 10;
    dpi = dpi > 1 ? static_cast<uint16_t>(dpi - 1) : 1;
    cell = 3;
    up = FALSE;
  } else if (minusHundredButton.spinPressed) {
    // From 1099 down a step of 100 can lose a digit, as in 1099 to 999 or 150 to 50. The box is
    // also cleared where the length stays, as from 950 to 850.
    clear = dpi <= 1099;
    // 100 or less goes to 1, since a plain subtraction would give 0 or wrap the unsigned value.
    dpi = dpi > 100 ? static_cast<uint16_t>(dpi - 100) : 1;
    cell = 1;
    up = FALSE;
  } else {
    return;
  }
  drawResolution(clear);
  if (theScannerDialog) theScannerDialog->UpdateScanInfo();
  if (theCounter) {
    // A roll the counter cannot make (past the maximum or below 1) would
    // leave it showing another value than the record: it shows the value.
    const int place = cell == 1 ? 100 : 1;
    // With a maximum of 1200, 1150 plus 100 stops at 1200 instead of 1250, so the value is set;
    // 300 to 400 is a full step and rolls. before is an int, so a step down from 50 compares with
    // -50 and does not wrap.
    if (dpi != (up ? before + place : before - place))
      theCounter->SetValue(dpi);
    else if (up)
      theCounter->Increment(cell);
    else
      theCounter->Decrement(cell);
  }
}

void CBasicSettingsDlg::OnFlip() {
  if (!currentSettings) return;
  currentSettings->flip = currentSettings->flip == 0 ? 1 : 0;
  flipButton.SetCheck(currentSettings->flip);
}

void CBasicSettingsDlg::OnInvert() {
  if (!currentSettings) return;
  currentSettings->invert = currentSettings->invert == 0 ? 1 : 0;
  invertButton.SetCheck(currentSettings->invert);
}

void CBasicSettingsDlg::SetReflective() {
  if (!reflectiveSelected) {
    selectMaterial(&reflectiveSelected);
    showMaterial();
  }
  if (!theScannerDialog) return;
  // Tested before the flag is overwritten, because the environment is switched only when a film
  // material was in use.
  if (theScannerDialog->materialFlag != 0) theScannerDialog->SwitchEnvironment();
  theScannerDialog->materialFlag = 0;
  theIniSettings.SetMaterial(0);
}

// Tells the user that film cannot be scanned and returns the dialog flag and buttons to
// reflective. The caller must already have checked theScannerDialog. The setting in theIniSettings
// is not written here.
void CBasicSettingsDlg::transparencyUnavailable() {
  CString text;
  text.LoadString(IDS_NO_ADAPTER);
  MessageBoxRequest box = {::GetActiveWindow(), text, "Warring", MB_OK | MB_ICONSTOP, -1};
  ShowMessageBox(box);
  theScannerDialog->materialFlag = 0;
  selectMaterial(&reflectiveSelected);
  showMaterial();
}

void CBasicSettingsDlg::OnPositive() {
  if (!positiveSelected) {
    selectMaterial(&positiveSelected);
    showMaterial();
  }
  if (!theScannerDialog) return;
  // Only a change from reflective switches the environment; going from negative to positive does
  // not. environmentPair[1] is read after the switch, so the test sees its result.
  if (theScannerDialog->materialFlag < 1) theScannerDialog->SwitchEnvironment();
  if (environmentPair[1] == 1) {
    theScannerDialog->materialFlag = 1;
    theIniSettings.SetMaterial(1);
  } else {
    transparencyUnavailable();
  }
}

void CBasicSettingsDlg::OnNegative() {
  if (!negativeSelected) {
    selectMaterial(&negativeSelected);
    showMaterial();
  }
  // The last brand is applied before the menu opens, so dismissing the menu leaves a valid
  // negative material. A choice in it comes back through OnCommand and calls SetFilmBrand again.
  SetFilmBrand(filmBrand);
  if (environmentPair[1] == 1) popupAt(IDM_FILM, ID_FILM_FIRST + static_cast<UINT>(filmBrand), negativeButton);
}

void CBasicSettingsDlg::SetFilmBrand(int brand) {
  if (!theScannerDialog) return;
  if (theScannerDialog->materialFlag < 1) theScannerDialog->SwitchEnvironment();
  if (environmentPair[1] == 1) {
    // Brands 0 to 3 are stored as 2 to 5, the form OnInitDialog reads back: brand 1 is kept as 3.
    theScannerDialog->materialFlag = brand + 2;
    theIniSettings.SetMaterial(static_cast<WORD>(brand + 2));
  } else {
    transparencyUnavailable();
  }
}
