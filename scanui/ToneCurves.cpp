#include "ToneCurves.h"

#include "CurveTables.h"
#include "HandleList.h"
#include "JobList.h"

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
  RebuildCurveTables(settings);
}

void RebuildCurveTables(const ScanSettings* settings) {
  if (!settings || !theJobList || !theJobList->GetCurveTables()) return;
  const int size = CurveTableSize(settings->bitsPerSample);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const CHandleList* list = GetCurveList(*settings, c);
    if (settings->curveMode != CURVE_MODE_SPLINE)
      CJobList::BuildSegmentTable(theJobList->GetCurveTables(), c, list, size);
    else
      CJobList::BuildSplineTable(theJobList->GetCurveTables(), c, list, size);
  }
}
