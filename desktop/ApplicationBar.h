// The application bar along the bottom of the main window: three tabs of
// application links on a film strip scrolled with two arrows, and the
// recycle bin at the right. A stack dropped on a link goes to that
// program; a double click on a link starts the program alone.
#pragma once
#include "AppBarTabCtrl.h"
#include "AppFolder.h"
#include "DropButton.h"
#include "RecycleBinButton.h"
#include "TipBar.h"

class CApplicationBar : public CTipBar {
 public:
  CApplicationBar();
  ~CApplicationBar() override;
  BOOL Create(CWnd* parent, DWORD style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  CDropTarget* HitTest(int x, int y) override;
  void SetHoverTarget(CDropTarget* target) override;

  void ReloadLinks();
  void RefreshRecycleButton();
  // The current tab's links in their slots, and the arrows over them.
  void DrawLinks();
  CFolder* CurrentFolder() const;

  // Fields after the base, in order.
  CDropButton scrollLeft;
  CDropButton scrollRight;
  CAppBarTabCtrl tabs;
  CFont font;
  CFolder* folders[3];
  CRecycleBinButton recycleButton;
  CDropTarget* hoverTarget;
  int currentTab;
  int firstVisible;

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnTabChange(NMHDR* header, LRESULT* result);
  void OnScrollLeft();
  void OnScrollRight();
  void OnUpdateScrollLeft(CCmdUI* ui);
  void OnUpdateScrollRight(CCmdUI* ui);
  LRESULT OnReloadLinks(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  bool isLink(const CDropTarget* target) const;
  // A link's slot drawn plain or highlighted, through the bar's own device context.
  void paintLinkSlot(CDropTarget* link, bool highlighted);
};

constexpr UINT kAppBarTabsId = 802;
