/*
 * Resets the job's tone curves and keeps a 256-level view of them for the curve editor. List and
 * Table first go through sync, which compares the record's list with the one last seen and, if it
 * differs, copies the points to the small grid and samples the job's table. Edits go the other way
 * through Store, which writes the list back at the job's scale and has that channel's job table
 * built again.
 */
#include "ToneCurves.h"

#include "CurveTables.h"
#include "HandleList.h"
#include "JobList.h"

namespace {

bool samePoints(const CHandleList& a, const CHandleList& b) {
  if (a.GetCount() != b.GetCount()) return false;
  POSITION pa = a.GetHeadPosition(), pb = b.GetHeadPosition();
  while (pa && pb) {
    const TWHandle* p = static_cast<const TWHandle*>(a.GetNext(pa));
    const TWHandle* q = static_cast<const TWHandle*>(b.GetNext(pb));
    if (p->x != q->x || p->y != q->y) return false;
  }
  return true;
}

}  // namespace

void ResetSettingsCurves(ScanSettings* settings) {
  if (!settings) return;
  const int size = CurveTableSize(settings->bitsPerSample);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    settings->gamma[c] = 1.0f;
    if (CHandleList* list = GetCurveList(*settings, c)) {
      list->DeleteAll();
      list->AddEndPoints(size);
    }
  }
  // Comes last because the tables are built from the lists reset above.
  RebuildCurveTables(settings);
}

void ScaleCurvePointsToJob(std::vector<POINT>* points, const ScanSettings& settings) {
  const int size = CurveTableSize(settings.bitsPerSample);
  for (POINT& p : *points) {
    p.x = ScaleCurveLevel(p.x, CURVE_TABLE_SMALL, size);
    p.y = ScaleCurveLevel(p.y, CURVE_TABLE_SMALL, size);
  }
}

// GMEM_FIXED makes the handle the memory's own address, so Table and sync can cast it without
// locking.
CurveEditView::CurveEditView()
    : block_(::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, CHANNEL_COUNT * CURVE_TABLE_SMALL)), seenList_{} {}

CurveEditView::~CurveEditView() {
  if (block_) ::GlobalFree(block_);
}

bool CurveEditView::Needed(const ScanSettings* settings) {
  return settings && CurveTableSize(settings->bitsPerSample) != CURVE_TABLE_SMALL;
}

CHandleList* CurveEditView::List(const ScanSettings& settings, int c) {
  if (c < 0 || c >= CHANNEL_COUNT) return nullptr;
  sync(settings, c);
  return &lists_[c];
}

BYTE* CurveEditView::Table(const ScanSettings& settings, int c) {
  if (!block_ || c < 0 || c >= CHANNEL_COUNT) return nullptr;
  sync(settings, c);
  return static_cast<BYTE*>(static_cast<void*>(block_)) + c * CURVE_TABLE_SMALL;
}

void CurveEditView::sync(const ScanSettings& settings, int c) {
  const CHandleList* record = GetCurveList(settings, c);
  // seenList_ is only compared, never followed; a list edited in place keeps its address and is
  // caught by its points.
  if (!record || (record == seenList_[c] && samePoints(*record, seen_[c]))) return;
  const int size = CurveTableSize(settings.bitsPerSample);
  seenList_[c] = record;
  seen_[c].CopyFrom(*record);
  CopyScaledCurve(*record, size, CURVE_TABLE_SMALL, &lists_[c]);
  // The table shows what the job's table holds, sampled on the 256 grid.
  BYTE* view = block_ ? static_cast<BYTE*>(static_cast<void*>(block_)) + c * CURVE_TABLE_SMALL : nullptr;
  // Without the block the points have still been taken; only the table is left out.
  if (!view) return;
  HGLOBAL jobBlock = theJobList ? theJobList->GetCurveTables() : nullptr;
  const BYTE* base = jobBlock ? static_cast<const BYTE*>(::GlobalLock(jobBlock)) : nullptr;
  for (int i = 0; i < CURVE_TABLE_SMALL; ++i) {
    const LONG x = ScaleCurveLevel(i, CURVE_TABLE_SMALL, size);
    // Channel c starts at entry c * size: for channel 2 of 4096-entry tables that is entry 8192,
    // read as a WORD. Without job tables the curve is taken as the identity.
    LONG level = !base                         ? x
                 : size == CURVE_TABLE_SMALL ? base[c * size + x]
                                             : reinterpret_cast<const WORD*>(base)[c * size + x];
    level = ScaleCurveLevel(level < size ? level : size - 1, size, CURVE_TABLE_SMALL);
    view[i] = static_cast<BYTE>(level);
  }
  if (base) ::GlobalUnlock(jobBlock);
}

void CurveEditView::Store(ScanSettings* settings, int c) {
  CHandleList* record = settings && c >= 0 && c < CHANNEL_COUNT ? GetCurveList(*settings, c) : nullptr;
  if (!record) return;
  CopyScaledCurve(lists_[c], CURVE_TABLE_SMALL, CurveTableSize(settings->bitsPerSample), record);
  // Noting what was just stored keeps the next sync from replacing the edited list with one scaled
  // down again from the record.
  seenList_[c] = record;
  seen_[c].CopyFrom(*record);
  if (HGLOBAL block = theJobList ? theJobList->GetCurveTables() : nullptr)
    CJobList::BuildChannelTable(block, *settings, c);
}

ScanSettings CurveEditView::OnGrid(const ScanSettings& settings) {
  ScanSettings copy = settings;
  if (!Needed(&settings)) return copy;
  for (int c = 0; c < CHANNEL_COUNT; ++c) copy.curves[c] = List(settings, c)->GetKey();
  return copy;
}
