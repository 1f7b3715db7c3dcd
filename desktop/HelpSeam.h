// Every help request of the program goes through CallHelp. A test installs
// a handler to see what would be shown; without one the help system runs.
#pragma once
#include <windows.h>

#include <functional>

struct HelpRequest {
  HWND owner;
  const char* helpFile;
  UINT command;
  DWORD_PTR data;
};

typedef std::function<void(const HelpRequest&)> HelpHandler;

HelpHandler SetHelpHandler(HelpHandler handler);
void CallHelp(const HelpRequest& request);
