/*
 * Works out the usable part of a display, falling back to the primary screen's full size when the
 * monitor cannot be queried.
 */
#include "WorkArea.h"

RECT DisplayWorkArea(HMONITOR monitor) {
  RECT bounds = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoA(monitor, &info)) return bounds;
  bounds = info.rcWork;
  RECT kept, both;
  // If the two areas do not meet, the monitor's own stands.
  if ((info.dwFlags & MONITORINFOF_PRIMARY) && ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &kept, 0) &&
      ::IntersectRect(&both, &bounds, &kept))
    bounds = both;
  return bounds;
}
