// The scanner dialog's preview tools, paper sizes, tool windows, button
// states and scan environment.
#include <vector>

#include "AboutDlg.h"
#include "AutoSettingsDlg.h"
#include "BasicSettingsDlg.h"
#include "BrightContrastDlg.h"
#include "CalibrationDlg.h"
#include "Counter.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "GammaCurveDlg.h"
#include "IniSettings.h"
#include "JobList.h"
#include "JobManagerDlg.h"
#include "Menu.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "ScanInfoDlg.h"
#include "ScannerSession.h"
#include "ShadowHighlightDlg.h"
#include "ThresholdDlg.h"
#include "TwainParams.h"
#include "WorkArea.h"

namespace {

// Matches the preview tools, the tone buttons and the tool windows to the image type in
// currentSettings. openToolWindow makes a window at its first use, stores it in the dialog's
// member and places it by column and row among the visible ones; later calls bring the same object
// back. A null member therefore means that no such window exists, which the refresh methods test
// before each use. SwitchEnvironment changes the material and the size limits together and then
// runs a new prescan.
enum : UINT { IDS_TIP_BRIGHT_CONTRAST = 21121, IDS_TIP_THRESHOLD = 21131 };

bool isLineArt(int type) { return type == IMAGE_TYPE_LINE_ART; }
bool isHalftone(int type) { return type >= IMAGE_TYPE_HALFTONE_FIRST; }

// The screen rectangles of the dialog's visible tool windows other than
// this one.
std::vector<RECT> openToolWindowRects(const CScannerDialog& dialog, const ToolWindow* except) {
  std::vector<RECT> rects;
  for (ToolWindow* w : {dialog.thresholdWindow, dialog.basicWindow, dialog.bcWindow, dialog.jobWindow,
                        dialog.shadowWindow, dialog.gammaWindow, dialog.autoWindow, dialog.infoWindow,
                        dialog.aboutWindow}) {
    // Existence is tested before visibility, since a tool window object can be there without its
    // window.
    if (!w || w == except || !w->Exists() || !w->IsWindowVisible()) continue;
    RECT r;
    w->GetWindowRect(&r);
    rects.push_back(r);
  }
  return rects;
}

// Windows that merely touch do not count: one ending at x = 100 and one starting at x = 100 have
// an empty intersection.
bool coversOpenToolWindow(const CScannerDialog& dialog, ToolWindow* window) {
  RECT mine, common;
  window->GetWindowRect(&mine);
  for (const RECT& r : openToolWindowRects(dialog, window))
    if (::IntersectRect(&common, &mine, &r)) return true;
  return false;
}

void placeToolWindow(const CScannerDialog& dialog, ToolWindow* window, int column, int row) {
  RECT own;
  dialog.GetWindowRect(&own);
  // Works on the monitor nearest the dialog and with the window's saved size, not its present one.
  // The window itself is left out of the rectangles to avoid.
  const POINT at = PlaceToolWindow(DisplayWorkArea(::MonitorFromWindow(dialog.m_hWnd, MONITOR_DEFAULTTONEAREST)), SIZE{window->savedWidth, window->savedHeight},
                                   column, row, openToolWindowRects(dialog, window), own);
  window->MoveTo(at.x, at.y, TRUE);
}

}  // namespace

void CScannerDialog::selectTool(CCheckBitmapButton& button, int tool) {
  // Unchecked before the new button is checked: when the same tool is chosen again, the reverse
  // order would leave its button unchecked.
  if (currentToolButton) currentToolButton->SetCheck(0);
  currentToolButton = &button;
  button.SetCheck(1);
  previewTool = tool;
  preview->SetTool(tool);
}

void CScannerDialog::OnToolFrame() { selectTool(frameButton, TOOL_FRAME); }
void CScannerDialog::OnToolZoomIn() { selectTool(zoomInButton, TOOL_ZOOM_IN); }

void CScannerDialog::OnToolZoomOut() {
  selectTool(zoomOutButton, TOOL_ZOOM_OUT);
  if (preview->AtFullSize()) preview->PlacePaperLengthHandle();
}

void CScannerDialog::OnPaperSizeMenu() {
  CMenu menu;
  if (!menu.LoadMenu(IDM_PAPER)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // Index 0 to 4 maps to the commands ID_PAPER_FIRST to ID_PAPER_LAST, so index 2 marks 2042. Any
  // other index leaves the menu without a mark.
  if (paperSizeIndex >= 0 && paperSizeIndex <= 4)
    popup->CheckMenuItem(ID_PAPER_FIRST + static_cast<UINT>(paperSizeIndex), MF_BYCOMMAND | MF_CHECKED);
  RECT r;
  paperButton.GetWindowRect(&r);
  // The choice is not returned here; it reaches this dialog as a command message.
  popup->TrackPopupMenu(TPM_LEFTALIGN, r.left, r.top, this);
  presetIndex = PRESET_USER;
}

void CScannerDialog::OnCalibrate() {
  CCalibrationDlg dialog(this);
  dialog.DoModal();
}

// Only looks up and never creates, so the result can be null. The command numbers must stay in
// step with openToolWindow.
ToolWindow* CScannerDialog::ToolWindowFor(UINT command) const {
  switch (command) {
    case 120:
      return basicWindow;
    case 126:
      // One command serves two windows: threshold for line art and the types above it,
      // brightness/contrast for the others and when there are no settings.
      return currentSettings && currentSettings->imageType >= IMAGE_TYPE_LINE_ART ? thresholdWindow : bcWindow;
    case 124:
      return jobWindow;
    case 121:
      return shadowWindow;
    case 122:
      return gammaWindow;
    case 131:
      return autoWindow;
    case 371:
      return infoWindow;
    case 372:
    case IDM_ABOUT:
      return aboutWindow;
    default:
      return nullptr;
  }
}

void CScannerDialog::OnToolWindowCommand(UINT id) { openToolWindow(id); }

void CScannerDialog::openToolWindow(UINT command) {
  // Points to the dialog's own member, so that a newly made window is kept for later calls.
  ToolWindow** slot = nullptr;
  UINT templateId = 0;
  int column = 0, row = 0;
  const bool threshold = currentSettings && currentSettings->imageType >= IMAGE_TYPE_LINE_ART;
  switch (command) {
    case 120: slot = &basicWindow; templateId = IDD_BASIC; break;
    case 126:
      slot = threshold ? &thresholdWindow : &bcWindow;
      templateId = threshold ? IDD_THRESHOLD : IDD_BRIGHT_CONTRAST;
      row = 1;
      break;
    case 124: slot = &jobWindow; templateId = IDD_JOB_MANAGER; row = 2; break;
    case 121: slot = &shadowWindow; templateId = IDD_SHADOW_HIGHLIGHT; row = 3; break;
    case 122: slot = &gammaWindow; templateId = IDD_GAMMA; column = 1; break;
    case 131: slot = &autoWindow; templateId = IDD_AUTO; column = 1; row = 1; break;
    case 371: slot = &infoWindow; templateId = IDD_SCAN_INFO; column = 1; row = 2; break;
    // Every command not listed above opens About, whereas ToolWindowFor returns null for an
    // unknown one.
    default: slot = &aboutWindow; templateId = IDD_ABOUT; column = 1; row = 3; break;
  }
  if (!*slot) {
    ToolWindow* window = makeToolWindow(templateId);
    // When the window could not be made, the object is deleted, the member stays null and the
    // dialog is ended.
    if (!window->Exists()) {
      delete window;
      EndDialog(IDCANCEL);
      return;
    }
    *slot = window;
    // The place comes from the grid: gamma, for example, takes column 1, row 0, and the job
    // manager column 0, row 2.
    placeToolWindow(*this, window, column, row);
  } else {
    // A hidden window coming back where another open one now lies is
    // placed again, so that neither hides the other's controls.
    if (!(*slot)->IsWindowVisible() && coversOpenToolWindow(*this, *slot)) placeToolWindow(*this, *slot, column, row);
    (*slot)->SetFocus();
  }
  (*slot)->ShowWindow(SW_SHOW);
}

// The tool window of a template. The settings panels make their window as
// they are constructed, the job, information and About windows once they
// are whole.
ToolWindow* CScannerDialog::makeToolWindow(UINT templateId) {
  ToolWindow* panel = nullptr;
  switch (templateId) {
    case IDD_BASIC: return new CBasicSettingsDlg(this);
    case IDD_BRIGHT_CONTRAST: return new CBrightContrastDlg(this);
    case IDD_AUTO: return new CAutoSettingsDlg(this);
    case IDD_THRESHOLD: return new CThresholdDlg(this);
    case IDD_SHADOW_HIGHLIGHT: return new CShadowHighlightDlg(this);
    case IDD_GAMMA: return new CGammaCurveDlg(this);
    case IDD_JOB_MANAGER: panel = new CJobManagerDlg(this, *this); break;
    case IDD_SCAN_INFO: panel = new CScanInfoDlg(this); break;
    default: panel = new CAboutDlg(this); break;
  }
  // The three panels that reach this call are complete objects by now, so virtual calls made while
  // the window is created arrive in the derived class.
  panel->CreatePanel();
  return panel;
}

void CScannerDialog::RefreshPanelButtons() {
  UpdateToneButtonTip();
  EnableToneButtons();
}

void CScannerDialog::UpdateToneButtonTip() {
  const bool lineArt = currentSettings && isLineArt(currentSettings->imageType);
  bcButton.SetTipId(lineArt ? IDS_TIP_THRESHOLD : IDS_TIP_BRIGHT_CONTRAST);
}

void CScannerDialog::EnableToneButtons() {
  if (!currentSettings) return;
  const int type = currentSettings->imageType;
  // Enabled for every type, because its command has a window for toned images and another for the
  // rest.
  bcButton.EnableWindow(TRUE);
  if (isHalftone(type)) {
    shadowButton.EnableWindow(FALSE);
    gammaButton.EnableWindow(FALSE);
  } else if (isLineArt(type)) {
    gammaButton.EnableWindow(FALSE);
  } else {
    shadowButton.EnableWindow(TRUE);
    gammaButton.EnableWindow(TRUE);
  }
}

void CScannerDialog::RefreshToolWindows() {
  if (!currentSettings) return;
  const int type = currentSettings->imageType;
  if (type == IMAGE_TYPE_COLOUR || type == IMAGE_TYPE_GRAY) {
    const bool gray = type == IMAGE_TYPE_GRAY;
    if (bcWindow && bcWindow->IsWindowVisible()) {
      const int mode = bcWindow->GetChannelMode();
      // Bit 0x80 marks gray and the other bits keep the mode: 2 becomes 0x82 for gray and goes
      // back to 2 for colour.
      bcWindow->SetChannelMode(gray ? (mode | 0x80) : (mode & ~0x80));
      bcWindow->InvalidateValues(0);
    }
    if (shadowWindow && shadowWindow->IsWindowVisible()) {
      shadowWindow->SetColourFlag(gray ? 0 : 1);
      shadowWindow->SelectChannel(-1);
      shadowWindow->RefreshHistogram(FALSE);
      shadowWindow->ShowWindow(SW_SHOWNA);
    }
    if (gammaWindow) {
      // The channel is set anew only when SetGrayMode returns nonzero; otherwise the one in use is
      // kept.
      if (gammaWindow->SetGrayMode(gray)) gammaWindow->SetChannel(-1);
      gammaWindow->RedrawForMode();
      gammaWindow->InvalidateGraph(FALSE);
    }
    // Hidden, not destroyed, so that openToolWindow can show the same window again.
    if (thresholdWindow) thresholdWindow->ShowWindow(SW_HIDE);
    return;
  }
  // From here the type is neither colour nor gray: brightness/contrast and gamma are hidden, while
  // a visible shadow window stays and gets a new histogram.
  if (bcWindow) {
    bcWindow->InvalidateValues(0);
    bcWindow->ShowWindow(SW_HIDE);
  }
  if (gammaWindow) gammaWindow->ShowWindow(SW_HIDE);
  if (shadowWindow && shadowWindow->IsWindowVisible()) {
    shadowWindow->SetColourFlag(0);
    shadowWindow->SelectChannel(-1);
    shadowWindow->RefreshHistogram(FALSE);
    shadowWindow->ShowWindow(SW_SHOWNA);
  }
}

void CScannerDialog::RefreshLevelWindows() {
  if (shadowWindow && shadowWindow->IsWindowVisible()) {
    // SW_SHOWNA shows the window without activating it, so the user's focus stays where it was.
    shadowWindow->ShowWindow(SW_SHOWNA);
    shadowWindow->Invalidate();
  }
  if (thresholdWindow && thresholdWindow->IsWindowVisible() && currentSettings) {
    // Tested again because the type may have changed since the window was opened; it has no use
    // for toned images.
    if (currentSettings->imageType >= IMAGE_TYPE_LINE_ART)
      thresholdWindow->Invalidate();
    else
      thresholdWindow->ShowWindow(SW_HIDE);
  }
}

void CScannerDialog::DestroyGammaWindow(int destroy) {
  // A zero argument keeps the window.
  if (!destroy || !gammaWindow) return;
  delete gammaWindow;
  // Set to null so that the next use of the gamma button makes a new window and the refresh
  // methods skip this one.
  gammaWindow = nullptr;
}

// Shadow/Highlight's channel; master while that window does not exist
// (the point picker can run without it).
int CScannerDialog::GetShadowChannel() { return shadowWindow ? shadowWindow->GetChannel() : 0; }

void CScannerDialog::SwitchEnvironment() {
  if (GetDeviceType() != 3) return;
  // The scan record is shared, so its command is put back as soon as the driver call is over.
  const uint16_t command = scanRecord.command;
  scanRecord.command = DRV_ENVIRONMENT;
  DriverCall(scanRecord);
  scanRecord.command = command;
  // Read only after the driver call. Value 1 in the second element allows the change to
  // transparency; anything else leads back to reflective.
  const bool usable = environmentPair[1] == 1;
  bool transparency = false;
  if (!usable) {
    // Already on reflective, so neither the limits nor the preview need to change.
    if (environmentPair[0] == 1) return;
    environmentPair[0] = 1;
    if (currentSettings) currentSettings->material = 1;
    materialFlag = 0;
  } else if (materialFlag) {
    environmentPair[0] = 1;
    if (currentSettings) currentSettings->material = 0;
    materialFlag = 0;
  } else {
    // The only branch that selects the transparency limits below.
    transparency = true;
    environmentPair[0] = 0;
    if (currentSettings) currentSettings->material = 4;
    materialFlag = 1;
  }
  // The limits must match the chosen material before they are copied to the TWAIN block and before
  // the prescan runs.
  capabilityRecord.maxWidth = transparency ? capabilityRecord.transparencyMaxWidth : capabilityRecord.reflectiveMaxWidth;
  capabilityRecord.maxLength =
      transparency ? capabilityRecord.transparencyMaxLength : capabilityRecord.reflectiveMaxLength;
  prescanPaperLength = 2169;
  twainParamBlock.physicalWidth = capabilityRecord.maxWidth;
  twainParamBlock.physicalHeight = capabilityRecord.maxLength;
  // Set for the length of this prescan only, and cleared whatever its result.
  switchingEnvironment = TRUE;
  preview->Prescan();
  switchingEnvironment = FALSE;
}
