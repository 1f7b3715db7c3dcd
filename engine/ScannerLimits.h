// The scanner's maximum scan area in thousandths of an inch, as the driver
// reported it at the last capability query.
#pragma once
#include <windows.h>

// Kept from the driver's capability record by the scanner session.
void SetScannerMaximum(WORD maxWidth, WORD maxLength);
WORD GetMaxScanLength();
// 0, 0, maxWidth - 1, maxLength - 1.
void GetMaxScanArea(RECT* area);
