// The toolbar: a row of picture buttons loaded from a toolbar resource
// (type 241: version 1, button width, height, item count, then the command
// ids, 0 for a gap) and the bitmap strip of the same id. Tool tips and
// fly-by prompts come from the commands' strings ("prompt\ntip"); the
// buttons follow their commands' update handlers.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "ControlBar.h"

#define RT_TOOLBAR MAKEINTRESOURCEA(241)

// The words of toolbar resource id (version, width, height, count, ids),
// or none when it is missing or too short for its count.
const WORD* AfxLoadToolBarResource(UINT id);

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  CToolBar();
  ~CToolBar() override;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = ID_VIEW_TOOLBAR);
  BOOL LoadToolBar(UINT id);
  int GetCount() const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, RECT* rect) const;
  // The pixel colour of the strip that the buttons show transparent.
  static constexpr COLORREF kTransparent = RGB(255, 0, 255);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 private:
  HIMAGELIST images;
};
