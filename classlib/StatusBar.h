// The status bar: panes of text along the bottom of a frame, each named
// by an indicator id whose string gives the pane's width; a separator
// pane (ID_SEPARATOR) stretches over the room the others leave.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "ControlBar.h"

// Pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x0400
#define SBPS_STRETCH 0x0800

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = ID_VIEW_STATUS_BAR);
  // One pane per id; a separator pane stretches and has no borders.
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(panes.size()); }
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetItemRect(int index, RECT* rect) const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

 protected:
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  struct Pane {
    UINT id;
    UINT style;
    int width;
    CString text;
  };
  void layoutPanes();
  void showText(int index);
  std::vector<Pane> panes;
};
