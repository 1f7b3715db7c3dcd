/*
 * Chooses the panel class that belongs to a dialog template id and creates it for the given owner.
 */
#include "AutoSettingsDlg.h"
#include "BasicSettingsDlg.h"
#include "BrightContrastDlg.h"
#include "ShadowHighlightDlg.h"
#include "ThresholdDlg.h"
#include "ToolWindow.h"

// Each call allocates a new object and keeps no record of it here.
ToolWindow* ToolWindow::Make(UINT templateId, CWnd* owner) {
  switch (templateId) {
    case IDD_BASIC:
      return new CBasicSettingsDlg(owner);
    case IDD_BRIGHT_CONTRAST:
      return new CBrightContrastDlg(owner);
    case IDD_AUTO:
      return new CAutoSettingsDlg(owner);
    case IDD_THRESHOLD:
      return new CThresholdDlg(owner);
    case IDD_SHADOW_HIGHLIGHT:
      return new CShadowHighlightDlg(owner);
    default:
      return new ToolWindow(templateId, owner);
  }
}
