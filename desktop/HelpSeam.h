// Every help request of the program goes through CallHelp. A test installs
// a handler to see what would be shown; without one the help system runs,
// or, when the help file is missing, the program says that help is not
// available.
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

// The online manual: the help file's name with ".pdf", else with ".rtf",
// opened by the shell from the Windows folder; neither there: the same
// message as missing help.
void OpenManual(HWND owner, const char* helpFile);
