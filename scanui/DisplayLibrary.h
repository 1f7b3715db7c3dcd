// The display library VISPA32, reached by ordinal in the scanner folder.
#pragma once
#include "DisplayExports.h"

struct DisplayEntries {
  WinADisplayImgProc prepare;
  WinBDisplayImgProc draw;
  WinCDisplayImgProc finish;
};

// The three entries, loaded once for the process; null when the library
// or one of them is missing.
const DisplayEntries* GetDisplayEntries();
