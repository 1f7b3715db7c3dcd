// Control bars: windows docked along an edge of their frame (status bar,
// toolbar, and the program's own bars). A bar keeps its bar style (edge,
// borders, tips) apart from its window style; the frame lays its visible
// bars out in creation order and updates their controls at idle time.
#pragma once
#include "Wnd.h"

#include <commctrl.h>

class CFrameWnd;

// Bar style bits (the low word of the style given at creation).
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_SIZE_DYNAMIC 0x0040L
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_ALL 0xFFFFL
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)

#define ID_SEPARATOR 0
#ifndef ID_VIEW_TOOLBAR
#define ID_VIEW_TOOLBAR 0xE800
#endif
#ifndef ID_VIEW_STATUS_BAR
#define ID_VIEW_STATUS_BAR 0xE801
#endif
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDS_IDLEMESSAGE 0xE001

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  CControlBar();
  ~CControlBar() override;

  DWORD GetBarStyle() const { return m_dwStyle; }
  // With CBRS_TOOLTIPS the bar's child windows get tips from their
  // commands' strings (made for the children the bar has at that time).
  void SetBarStyle(DWORD style);
  // Sides the bar may dock on (CBRS_ALIGN_...); bars never float.
  void EnableDocking(DWORD sides) { m_dwDockStyle = sides & CBRS_ALIGN_ANY; }
  BOOL IsHorizontal() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
  CFrameWnd* GetParentFrame() const;

  // The bar's size: its thickness across the edge it lies on (the other
  // extent is the frame's).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // Brings the bar's controls up to date through target's update handlers;
  // the base updates the bar's child windows by their ids.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
  // Each child window with an id gets that command's update handler;
  // without a handler only push buttons are disabled (when the command
  // has no handler either).
  void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  DWORD m_dwStyle;
  DWORD m_dwDockStyle;
  HWND m_hWndToolTip;

 protected:
  // Creates the window and registers the bar with its frame. The low word
  // of style is the bar style; the control's own styles, which share that
  // word, come in controlStyle.
  BOOL CreateBar(DWORD exStyle, const char* className, DWORD style, DWORD controlStyle, CWnd* parent, UINT id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void syncToolTips();
};

// Answers a tool tip's request for text (TTN_NEEDTEXTA or W): the part of
// the tool's command string after its first line feed. FALSE for other
// notifications.
BOOL AfxAnswerToolTipText(NMHDR* header);
// The command a TTN_NEEDTEXT (A or W) asks about, by id or by child window.
UINT AfxToolTipId(NMHDR* header);
// Answers a TTN_NEEDTEXT (A or W) with the text.
void AfxSetToolTipText(NMHDR* header, const char* text);
