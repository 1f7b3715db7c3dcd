// The Fax Enhancement dialog's ruler: two tracks beside the image view
// with a handle each, and the green line between the handles whose slope
// is the skew angle.
#pragma once
#include <functional>

#include "ImageWnd.h"
#include "RollHandle.h"

class CRulerWnd : public COverlayWnd {
 public:
  CRulerWnd();

  // A visible child over area (parent client pixels).
  BOOL Create(CWnd* parent, const RECT& area, UINT id);
  void SetImageView(CImageWnd* imageView) { view = imageView; }
  // Degrees; 0 while no line is drawn.
  double GetAngle() const;
  void SetAngle(double degrees);
  void EraseLine(const RECT& area) override;
  // A handle was dragged to top (ruler client pixels).
  void MoveHandle(CRollHandle* handle, int top);

  // Fields, in this order.
  CRollHandle leftHandle, rightHandle;
  CImageWnd* view;
  int x1, y1, x2, y2;
  int lineDrawn;
  // Told the new angle while a handle is dragged.
  std::function<void(double)> angleChanged;

 protected:
  int OnCreate(LPCREATESTRUCTA create);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  void drawLine(HDC dc);
  void repaintUnder();
  RECT handleRect(const CRollHandle& handle) const;
};

// The two handle tops that give the line the height difference closest to
// target from the tops it has, each within 0 .. lowest.
void FitHandleTops(int& leftTop, int& rightTop, double target, int lowest);
