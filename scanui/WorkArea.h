// Where the scanner windows may stand on a display.
#pragma once
#include <windows.h>

// The work area of a display as it is now: the monitor's, and on the main
// display no more than the work area the system keeps (a bar along an edge
// can be set apart from what the display reports).
RECT DisplayWorkArea(HMONITOR monitor);
