// The main scanner dialog's Preview, Scan and Close button: one picture of
// three irregular areas. The area under the mouse lights up and, after a
// second, shows its name in a bubble; a click tells the parent which area
// it hit (WM_FUNBUTTON).
#pragma once
#include "Gdi.h"
#include "Wnd.h"

class BubbleWnd;

enum : UINT {
  FUNBUTTON_ID = 1000,
  IDC_FUNBUTTON_CURSOR = 331,
  IDS_TIP_PREVIEW = 21128,
  IDS_TIP_SCAN = 21129,
  IDS_TIP_CLOSE = 21130,
};
enum : UINT_PTR { FUNBUTTON_TIMER = 1001 };

class CFunButton : public CWnd {
 public:
  CFunButton(const RECT& rect, CWnd* parent, UINT normalBitmap);
  ~CFunButton() override;

  void SetScanBitmaps(UINT pressedId, UINT hoverId);
  void SetPreviewBitmaps(UINT pressedId, UINT hoverId);
  void SetCloseBitmaps(UINT pressedId, UINT hoverId);

  // While the dialog is busy the Scan and Preview areas are drawn greyed
  // (the change is painted at once, since the driver's wait paints
  // nothing), and a press that began on them then starts nothing.
  void GreyScanAndPreview(BOOL grey);

  UINT CurrentBitmap() const { return currentBitmap; }
  static BubbleWnd* HelpBubble() { return helpBubble; }

 protected:
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  enum Area { PREVIEW, SCAN, CLOSE, AREAS };
  // The area under the point, tested Preview, Scan, Close; AREAS for none.
  int areaAt(CPoint point) const;
  void stopHelp();
  // The Scan and Preview areas of the picture in dc (client size) greyed.
  void greyAreas(HDC dc, int width, int height) const;

  CRgn regions[AREAS];
  UINT normalBitmap;
  UINT pressedBitmaps[AREAS];
  UINT hoverBitmaps[AREAS];
  UINT currentBitmap;
  UINT savedBitmap;
  UINT helpId;
  UINT_PTR helpTimer;
  BOOL isPressed;
  BOOL greyed;
  BOOL pressedGreyed;  // the press began while greyed

  static BubbleWnd* helpBubble;
  static BOOL mouseCaptured;
  static UINT lastDrawnBitmap;
};
