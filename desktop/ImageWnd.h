// The image view of the Properties, Image Cropping and Fax Enhancement
// dialogs: one page drawn, zoomed and scrolled by the image library, and
// a selection the user drags as a rubber band.
#pragma once
#include "ClassLib.h"

// Sent to the parent after every drag step that changed the selection,
// and when the mouse button is released after a drag.
#define WM_IMAGEWND_SELCHANGE (WM_USER + 100)
#define WM_IMAGEWND_DRAGEND (WM_USER + 101)

// A window painted over the view (the fax dialog's ruler): the view asks
// it to remove its line before it draws and repaints it afterwards.
class COverlayWnd : public CWnd {
 public:
  virtual void EraseLine(const RECT& area) = 0;
};

class CImageWnd : public CWnd {
 public:
  CImageWnd();

  void Reset(COverlayWnd* overlayWindow);
  void SetImage(int handle);
  void ApplyRectangle();
  int GetZoom() const { return zoom; }
  void SetZoom(int percent);
  void GetSelection(RECT* rect) const { *rect = selection; }
  void SetSelection(const RECT& rect);
  // What a press at (x, y) would grab: 0 none, 1 top-left, 2 bottom-right,
  // 3 top-right, 4 bottom-left, 5 top, 6 bottom, 7 left, 8 right, 9 inside.
  int HitTest(int x, int y) const;
  RECT WindowToImage(const RECT& window) const;
  RECT ImageToWindow(const RECT& image) const;
  const RECT& GetBand() const { return band; }
  BOOL IsBandVisible() const { return bandVisible; }
  COLORREF GetBandColour() const { return bandColour; }

  // Fields, in this order.
  int image;
  COverlayWnd* overlay;
  int savedLeft, savedTop, savedWidth, savedHeight;
  int zoom;
  int lastScroll;
  int scrolled;
  int zooming;
  int lastHCode, lastVCode;
  RECT selection;
  RECT band;
  int bandVisible;
  COLORREF bandColour;
  int hitCode;
  POINT lastPoint;
  RECT clip;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawBand(HDC dc);
  void ShowBand();
  void HideBand();
  void scroll(UINT code, UINT position, bool vertical);
  RECT overlayArea(const RECT& screen) const;
  void eraseOverlayLine();
  void repaintOverlay(const RECT& screen);
  RECT viewScreenRect() const;
  void moveSelectionWithBand();
};
