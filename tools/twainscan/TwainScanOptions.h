// twainscan's command line: what to scan, how, and how long to wait.
#pragma once
#include <windows.h>

#include <string>

#include "Twain.h"

struct Options {
  std::string output;
  std::string source;  // empty: the default source
  TW_UINT16 mechanism = TWSX_FILE;
  TW_UINT16 pixelType = TWPT_RGB;
  double dpi = 150;
  bool hasFrame = false;
  double frame[4] = {0, 0, 0, 0};
  // How long the tool waits for a page, or with --ui for the source to ask
  // to be closed; INFINITE: as long as it takes.
  DWORD timeoutMs = 120000;
  int sessions = 1;
  bool userInterface = false;
  bool hasCount = false;
  int count = 1;
};

// The arguments as main gets them; false when they are not usable.
bool parse(int argc, char** argv, Options& options);
