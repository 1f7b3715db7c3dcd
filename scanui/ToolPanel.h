// What the job manager, scan information and About windows share as tool
// windows of the scanner dialog: a modeless skinned window of a fixed
// 312 x 257 client area over background bitmap 430, which takes the
// keyboard focus when the mouse comes over it.
#pragma once
#include "SkinDialog.h"

enum : UINT { IDB_PANEL_BACKGROUND = 430 };

class ToolPanel : public CSkinDialog {
 public:
  // Remembers the size used for placement; the window is made by
  // CreatePanel, once the derived object is whole.
  ToolPanel(UINT templateId, CWnd* owner);
  ~ToolPanel() override;

  // Creates the window hidden, sized to the panel's client area.
  BOOL CreatePanel();

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  UINT templateId_;
  CWnd* owner_;
};
