/*
 * Places a curve point and the square around it: Set(10, 20) gives the rectangle 7, 17, 13, 23.
 * Archives carry the coordinates but not the rectangle.
 */
#include "TWHandle.h"

#include "Archive.h"

IMPLEMENT_SERIAL(TWHandle, CObject, 1)

TWHandle::TWHandle() : x(0), y(0), rect{0, 0, HitRadius, HitRadius} {}

TWHandle::TWHandle(LONG px, LONG py) { Set(px, py); }

TWHandle::TWHandle(POINT point) { Set(point.x, point.y); }

void TWHandle::Set(LONG px, LONG py) {
  x = px;
  y = py;
  rect = {px - HitRadius, py - HitRadius, px + HitRadius, py + HitRadius};
}

void TWHandle::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << x << y;
  } else {
    ar >> x >> y;
  }
}
