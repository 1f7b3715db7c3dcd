/*
 * Keeps the points of a curve and a process-wide table from keys to live lists. A list enters the
 * table when constructed and leaves it when destroyed, so a settings record can hold a plain
 * number, and a stale one finds null instead of a dangling pointer.
 */
#include "HandleList.h"

#include <cstdlib>
#include <unordered_map>

namespace {

std::unordered_map<uint32_t, CHandleList*>& liveLists() {
  static std::unordered_map<uint32_t, CHandleList*> lists;
  return lists;
}

// Records written by an earlier process carry that process's keys; starting
// each process somewhere else keeps them from naming one of ours.
uint32_t nextKey() {
  static uint32_t last = (GetTickCount() * 2654435761u) ^ (GetCurrentProcessId() << 16);
  do {
    ++last;
  } while (last == 0 || liveLists().count(last));
  return last;
}

}  // namespace

CHandleList::CHandleList() : CObList(10), m_key(nextKey()) { liveLists()[m_key] = this; }

CHandleList::~CHandleList() {
  liveLists().erase(m_key);
  DeleteAll();
}

CHandleList* CHandleList::FromKey(uint32_t key) {
  if (key == 0) return nullptr;
  auto found = liveLists().find(key);
  return found == liveLists().end() ? nullptr : found->second;
}

TWHandle* CHandleList::GetHandle(int i) const {
  POSITION pos = FindIndex(i);
  return pos ? static_cast<TWHandle*>(GetAt(pos)) : nullptr;
}

void CHandleList::AddHandle(LONG x, LONG y) {
  TWHandle* point = new TWHandle(x, y);
  try {
    AddTail(point);
  } catch (...) {
    // The list owns the point only once AddTail has succeeded.
    delete point;
    throw;
  }
}

void CHandleList::AddEndPoints(int n) {
  AddHandle(0, 0);
  AddHandle(n - 1, n - 1);
}

void CHandleList::DeleteAll() {
  while (!IsEmpty()) delete RemoveTail();
}

// Points present in both lists are overwritten in place, so pointers to them stay valid; surplus
// ones at the tail are deleted.
void CHandleList::CopyFrom(const CHandleList& other) {
  if (&other == this) return;
  POSITION from = other.GetHeadPosition();
  POSITION to = GetHeadPosition();
  while (from) {
    const TWHandle* source = static_cast<const TWHandle*>(other.GetNext(from));
    if (to) {
      TWHandle* target = static_cast<TWHandle*>(GetNext(to));
      target->x = source->x;
      target->y = source->y;
      target->rect = source->rect;
    } else {
      AddHandle(source->x, source->y);
      static_cast<TWHandle*>(GetTail())->rect = source->rect;
    }
  }
  while (GetCount() > other.GetCount()) delete RemoveTail();
}

// The first point that matches decides, which relies on rising x. With points at x 0, 100 and 255
// and a click outside their rectangles, x 95 is near the inner point, x 50 inserts before it, and
// x 300 lies beyond the last. A full list answers before any point is tested.
int CHandleList::HitTest(LONG x, LONG y, TWHandle** hit, int) const {
  if (hit) *hit = nullptr;
  if (GetCount() >= MaxHandles) return HitListFull;
  POINT click = {x, y};
  int last = GetCount() - 1;
  int i = 0;
  for (POSITION pos = GetHeadPosition(); pos; ++i) {
    TWHandle* point = static_cast<TWHandle*>(GetNext(pos));
    bool end = i == 0 || i == last;
    int result = -1;
    if (PtInRect(&point->rect, click)) {
      result = end ? HitEndPoint : HitInnerPoint;
    } else if (std::llabs(static_cast<long long>(x) - point->x) <= HitNearX) {
      result = end ? HitNearEnd : HitNearInner;
    } else if (x < point->x) {
      result = HitInsertBefore;
    }
    if (result >= 0) {
      if (hit) *hit = point;
      return result;
    }
  }
  return HitBeyondLast;
}
