// The control points of one tone curve, in order of rising x; the first and
// the last are the end points. The list owns its points.
#pragma once
#include <cstdint>

#include "Collections.h"
#include "ScanSettings.h"
#include "TWHandle.h"

class CHandleList : public CObList {
 public:
  // What a click at (x, y) means to the curve editor.
  enum HitResult {
    HitListFull = -1,     // no point may be added
    HitBeyondLast = -2,   // nothing to act on
    HitEndPoint = 0,      // on the first or last point
    HitInnerPoint = 1,    // on an inner point
    HitNearInner = 2,     // in the column of an inner point
    HitInsertBefore = 3,  // a new point belongs before the one given back
    HitNearEnd = 5,       // in the column of the first or last point
  };
  enum {
    HitNearX = 12,    // the column half-width of HitNearInner and HitNearEnd
    MaxHandles = 64,  // the most points the editor keeps
  };

  CHandleList();
  ~CHandleList() override;

  // The i-th point from 0, or null.
  TWHandle* GetHandle(int i) const;
  // Appends (x, y) as a new point.
  void AddHandle(LONG x, LONG y);
  // Appends (0, 0) and (n - 1, n - 1).
  void AddEndPoints(int n);
  // Removes and deletes every point.
  void DeleteAll();
  // Makes this list equal to other point for point, reusing the points it
  // already has.
  void CopyFrom(const CHandleList& other);
  // A HitResult; *hit receives the point acted on, or null. size is the
  // curve's table size (256).
  int HitTest(LONG x, LONG y, TWHandle** hit, int size = 256) const;

  // The key under which the list is found while it lives; never 0.
  uint32_t GetKey() const { return m_key; }
  // The live list of the key, or null for 0 and for any key no live list
  // holds (such as one read from a file).
  static CHandleList* FromKey(uint32_t key);

 private:
  uint32_t m_key;
};

// The live point list a record's channel refers to, or null.
inline CHandleList* GetCurveList(const ScanSettings& settings, int channel) {
  return CHandleList::FromKey(settings.curves[channel]);
}
