// The "Auto Settings" tool window: five one-click presets (colour photo,
// gray photo, user defined, text document, business card). A file preset
// loads its preset file over the current job and brings the open windows
// into line; user defined only marks the settings as the user's own.
#pragma once
#include "CheckBitmapButton.h"
#include "ToolWindow.h"

class CAutoSettingsDlg : public ToolWindow {
 public:
  explicit CAutoSettingsDlg(CWnd* owner);

  BOOL OnInitDialog() override;
  // Index 0..4 makes that preset's button the checked one; any other
  // index keeps the current one checked.
  void SelectPresetButton(int index);

  // Colour photo, gray photo, user defined, text document, business card.
  CCheckBitmapButton presetButtons[5];
  CCheckBitmapButton* currentPresetButton;

 protected:
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);
  LRESULT OnQuery(WPARAM, LPARAM) { return 0; }
  void OnPreset(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  void applyFilePreset(int index);
};
