// The current job's tone curves as the settings panels change them: the
// point lists of a record and the job list's curve tables built from them.
#pragma once
#include "ScanSettings.h"

// Every point list becomes the identity line of the record's table size and
// every gamma 1.0; the curve tables follow.
void ResetSettingsCurves(ScanSettings* settings);
// The job list's curve tables from the record's point lists, smooth or in
// straight segments by the record's curve mode, as the job list builds them.
void RebuildCurveTables(const ScanSettings* settings);
