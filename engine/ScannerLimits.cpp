#include "ScannerLimits.h"

namespace {

// Until the driver has answered: the letter-size bed the session also
// assumes when the capability query fails.
WORD maxScanWidth = 8500;
WORD maxScanLength = 11000;

}  // namespace

void SetScannerMaximum(WORD maxWidth, WORD maxLength) {
  maxScanWidth = maxWidth;
  maxScanLength = maxLength;
}

WORD GetMaxScanLength() { return maxScanLength; }

void GetMaxScanArea(RECT* area) {
  area->left = 0;
  area->top = 0;
  area->right = maxScanWidth - 1;
  area->bottom = maxScanLength - 1;
}
