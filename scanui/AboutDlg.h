// The About window: the module's title and version over the tool windows'
// background.
#pragma once
#include "ToolPanel.h"

enum : UINT { IDD_ABOUT_PANEL = 248, IDS_MODULE_VERSION = 3027 };

class CAboutDlg : public ToolPanel {
 public:
  explicit CAboutDlg(CWnd* parent);

  // The text the window shows.
  static void AboutText(char* out, size_t size);

 protected:
  void OnPaint();
  void OnRButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
