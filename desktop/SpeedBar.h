// The speed bar: a small always-on-top tool window in the top-right corner
// of the screen whose buttons scan a page and at once print, copy, fax,
// mail, recognise or launch it.
#pragma once
#include <functional>

#include "ClassLib.h"
#include "ToolBar.h"

class CKivDoc;

// Scans into a new stack (then the selection); TRUE when the scan completed.
typedef std::function<BOOL(CKivDoc*)> SpeedBarScanner;
// The scan the buttons start; a test puts its own in place and gets the
// previous one back. None: the document's New Scan.
SpeedBarScanner SetSpeedBarScanner(SpeedBarScanner scanner);

class CSpeedBar : public CWnd {
  DECLARE_DYNAMIC(CSpeedBar)

 public:
  CSpeedBar();
  ~CSpeedBar() override;
  BOOL Create(BOOL visible);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The command of the button under the mouse, or 0.
  UINT CommandAtCursor() const;

  CToolBar buttonBar;

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnToolTipText(NMHDR* header, LRESULT* result);
  void OnScanAndPrint();
  void OnScanAndCopy();
  void OnScanAndFax();
  void OnScanAndMail();
  void OnScanToDesktop();
  void OnScanAndOcr();
  void OnScanAndLaunch();
  DECLARE_MESSAGE_MAP()

 private:
  // The active document after a completed scan, else none.
  CKivDoc* scan();
};
