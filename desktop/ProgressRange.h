// One nested progress range: input x0..x1 maps onto output y0..y1.
#pragma once
#include "ClassLib.h"

class CProgressRange : public CObject {
 public:
  CProgressRange(int x0, int x1, int y0, int y1) : x0(x0), x1(x1), y0(y0), y1(y1) {}
  // y0 + (y1 - y0) * (x - x0) / (x1 - x0) in 32-bit integers, truncating;
  // an empty input range gives y0.
  int Map(int x) const;

  int x0, x1, y0, y1;
};
