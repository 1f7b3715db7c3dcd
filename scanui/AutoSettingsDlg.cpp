/*
 * Keeps one of five preset buttons checked and carries a click over to the main dialog and the
 * other tool windows. The chosen index lives in theScannerDialog->presetIndex; the checked button
 * is a view of it, read again when the window is initialised or shown. Button ids, array positions
 * and preset indexes share one order, so id 243 is index 0 and id 247 is index 4.
 */
#include "AutoSettingsDlg.h"

#include "BasicSettingsDlg.h"
#include "Counter.h"
#include "DeviceType.h"
#include "JobList.h"
#include "PanelLayout.h"
#include "ScannerDialog.h"

namespace {

enum : int { IDC_FIRST_PRESET = 243, IDC_USER_DEFINED = 245, IDC_LAST_PRESET = 247 };
enum : UINT { WM_PANEL_QUERY = 0x11F0 };

const PanelButton kPresets[5] = {{{243, 38, 48, 64, 56}, {420, 421, 0, 0}, 21100},
                                 {{244, 208, 48, 64, 56}, {422, 423, 0, 0}, 21101},
                                 {{245, 124, 105, 64, 56}, {424, 425, 0, 0}, 21102},
                                 {{246, 38, 163, 64, 56}, {426, 427, 0, 0}, 21103},
                                 {{247, 208, 163, 64, 56}, {428, 429, 0, 0}, 21104}};

// Null without a main dialog, without a basic window or when that window is of another class, so
// callers test the result.
CBasicSettingsDlg* basicWindow() {
  return theScannerDialog ? dynamic_cast<CBasicSettingsDlg*>(theScannerDialog->basicWindow) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAutoSettingsDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_PANEL_QUERY, OnQuery)
  ON_COMMAND_RANGE(IDC_FIRST_PRESET, IDC_LAST_PRESET, OnPreset)
END_MESSAGE_MAP()

CAutoSettingsDlg::CAutoSettingsDlg(CWnd* owner)
    : ToolWindow(IDD_AUTO, owner, Panel{}), currentPresetButton(nullptr) {
  for (int i = 0; i < 5; ++i) {
    presetButtons[i].LoadBitmaps(kPresets[i].bitmaps[0], kPresets[i].bitmaps[1]);
    presetButtons[i].SetTipId(kPresets[i].tip);
  }
  CreatePanel();
}

BOOL CAutoSettingsDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  PlaceControls(m_hWnd, kPresets);
  for (int i = 0; i < 5; ++i) {
    presetButtons[i].SubclassDlgItem(static_cast<UINT>(kPresets[i].place.id), this);
    presetButtons[i].SizeToContent();
    presetButtons[i].SetCheck(0);
  }
  SubclassControls3d();
  // A current button is needed first, so that an index outside 0 to 4 still leaves one checked.
  currentPresetButton = &presetButtons[PRESET_USER];
  if (theScannerDialog) SelectPresetButton(theScannerDialog->presetIndex);
  return TRUE;
}

void CAutoSettingsDlg::SelectPresetButton(int index) {
  if (currentPresetButton) currentPresetButton->SetCheck(0);
  if (index >= 0 && index <= 4) currentPresetButton = &presetButtons[index];
  if (currentPresetButton) currentPresetButton->SetCheck(1);
}

void CAutoSettingsDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (show && theScannerDialog) SelectPresetButton(theScannerDialog->presetIndex);
}

void CAutoSettingsDlg::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
}

void CAutoSettingsDlg::OnPreset(UINT id) {
  const int index = static_cast<int>(id) - IDC_FIRST_PRESET;
  if (index != PRESET_USER) {
    applyFilePreset(index);
    return;
  }
  if (!theScannerDialog) return;
  theScannerDialog->presetIndex = PRESET_USER;
  SelectPresetButton(PRESET_USER);
  CBasicSettingsDlg* basic = basicWindow();
  if (GetDeviceType() == 3 && basic) basic->SetReflective();
}

void CAutoSettingsDlg::applyFilePreset(int index) {
  CScannerDialog* dialog = theScannerDialog;
  if (!dialog) return;
  // Set before the type handlers run below: OnColour and OnGray turn an index other than their own
  // preset's into PRESET_USER.
  dialog->presetIndex = index;
  SelectPresetButton(index);
  dialog->LoadPreset();
  dialog->SetJobModified(1);
  if (PreviewPane* preview = dialog->Preview()) {
    preview->Refresh();
    preview->DrawJobFrames();
  }
  dialog->UpdateScanInfo();
  dialog->EnableToneButtons();
  dialog->RefreshToolWindows();
  dialog->UpdateToneButtonTip();
  CBasicSettingsDlg* basic = basicWindow();
  if (basic) {
    if (GetDeviceType() == 3) basic->SetReflective();
    // The handlers write image type, pixel type and depth as a click would. Text document and
    // business card both end in line art.
    if (index == PRESET_COLOUR_PHOTO)
      basic->OnColour();
    else if (index == PRESET_GRAY_PHOTO)
      basic->OnGray();
    else
      basic->OnLineArt();
    // A negative value redraws the resolution without changing it.
    basic->ShowResolution(-1);
  }
  if (theCounter && currentSettings) theCounter->SetValue(currentSettings->resolution);
  if ((index == PRESET_COLOUR_PHOTO || index == PRESET_GRAY_PHOTO) && dialog->gammaWindow)
    dialog->gammaWindow->ResetCurves();
}
