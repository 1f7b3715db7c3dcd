// The About window: the module's title and version over the tool windows'
// background.
#pragma once
#include "ToolWindow.h"

enum : UINT { IDS_MODULE_VERSION = 3027 };

class CAboutDlg : public ToolWindow {
 public:
  explicit CAboutDlg(CWnd* parent);

  // The text the window shows.
  static void AboutText(char* out, size_t size);

 protected:
  void OnPaint();
  void OnRButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
