// One control point of a tone curve: an input level x, an output level y,
// and the rectangle in which a click picks the point up.
#pragma once
#include <windows.h>

#include "Object.h"

class TWHandle : public CObject {
  DECLARE_SERIAL(TWHandle)

 public:
  // Half the side of the hit rectangle.
  enum { HitRadius = 3 };

  // The point (0, 0) with the rectangle 0, 0, 3, 3.
  TWHandle();
  TWHandle(LONG x, LONG y);
  explicit TWHandle(POINT point);

  // Moves the point and its hit rectangle with it.
  void Set(LONG x, LONG y);

  // Base part, then x and y; reading leaves the hit rectangle as it was.
  void Serialize(CArchive& ar) override;

  LONG x;
  LONG y;
  RECT rect;
};
