// The current job's tone curves as the settings panels change them: the
// point lists of a record and the job list's curve tables built from them.
#pragma once
#include <windows.h>

#include <vector>

#include "CurveTables.h"
#include "HandleList.h"
#include "ScanSettings.h"

// Every point list becomes the identity line of the record's table size and
// every gamma 1.0; the curve tables follow.
void ResetSettingsCurves(ScanSettings* settings);
// RebuildCurveTables, SetSampleDepth and ScaleCurveLevel: CurveTables.h.

// Points of the 256-level grid (curve files, the curve editor) on the scale
// of the record's tables.
void ScaleCurvePointsToJob(std::vector<POINT>* points, const ScanSettings& settings);

// The curve editor works on 256-level curves. A job of 9 bits or more keeps
// 4096-level points and 4096-entry tables, so for such a job the editor works
// on this view instead: each channel's points brought to the 256-level grid
// and a 256-entry table sampled from the job's table. Every edit is stored
// back at the job's own scale, into the record's list and, built as the job
// list builds it, into the curve-table block.
class CurveEditView {
 public:
  CurveEditView();
  ~CurveEditView();
  CurveEditView(const CurveEditView&) = delete;
  CurveEditView& operator=(const CurveEditView&) = delete;

  // Whether the record's curves need the view.
  static bool Needed(const ScanSettings* settings);
  // The view of channel c; taken anew from the record whenever the record's
  // list is another one or changed since the view last saw it (a job switch,
  // a reset, a load, a preset).
  CHandleList* List(const ScanSettings& settings, int c);
  BYTE* Table(const ScanSettings& settings, int c);
  // The four 256-entry tables of the view, master first.
  HGLOBAL Block() const { return block_; }
  // The view's list of c at the job's scale into the record, and the job's
  // table of c built from it into the curve-table block.
  void Store(ScanSettings* settings, int c);
  // A copy of the record whose lists are the view's (for curve files).
  ScanSettings OnGrid(const ScanSettings& settings);

 private:
  void sync(const ScanSettings& settings, int c);

  HGLOBAL block_;
  CHandleList lists_[CHANNEL_COUNT];
  // The record's list as the view last took or stored it.
  const CHandleList* seenList_[CHANNEL_COUNT];
  CHandleList seen_[CHANNEL_COUNT];
};
