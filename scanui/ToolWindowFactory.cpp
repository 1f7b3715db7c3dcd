#include "BasicSettingsDlg.h"
#include "ToolWindow.h"

ToolWindow* ToolWindow::Make(UINT templateId, CWnd* owner) {
  switch (templateId) {
    case IDD_BASIC:
      return new CBasicSettingsDlg(owner);
    default:
      return new ToolWindow(templateId, owner);
  }
}
