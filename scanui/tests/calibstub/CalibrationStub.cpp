// Stands in for a driver library that has the calibration entries: reports
// the sheet as the test sets it, fills known calibration data and records
// every call.
#include <windows.h>

namespace {
LONG sheetPresent = 0;
LONG tests = 0, calibrations = 0, ejects = 0;
HWND reenterWindow = nullptr;
}  // namespace

extern "C" {
LONG WINAPI TestCalibrationCard() {
  ++tests;
  // A timer message dispatched while the driver waits for the sheet.
  if (HWND window = reenterWindow) {
    reenterWindow = nullptr;
    SendMessageA(window, WM_TIMER, 8162, 0);
  }
  return sheetPresent;
}

LONG WINAPI CalibrateToBuffer(BYTE* byte1, BYTE* byte2, BYTE* byte3, BYTE* table1, BYTE* table2, BYTE* table3,
                              BYTE* table4) {
  ++calibrations;
  *byte1 = 0x11;
  *byte2 = 0x22;
  *byte3 = 0x33;
  BYTE* tables[4] = {table1, table2, table3, table4};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 5632; ++i) tables[k][i] = static_cast<BYTE>(k * 7 + i);
  return 0;
}

LONG WINAPI MovePaperEnd() {
  ++ejects;
  sheetPresent = 0;
  return 0;
}

void WINAPI StubSetSheet(LONG present) { sheetPresent = present; }
void WINAPI StubReenterOnTest(HWND window) { reenterWindow = window; }
// 0 sheet tests, 1 calibrations, 2 ejects.
LONG WINAPI StubCalls(LONG which) { return which == 0 ? tests : which == 1 ? calibrations : ejects; }
void WINAPI StubReset() {
  sheetPresent = 0;
  tests = calibrations = ejects = 0;
  reenterWindow = nullptr;
}
}
