// Every document the program hands to the shell's "open" goes through
// ShellOpen. A test installs a handler to see what would be opened and
// to answer as the shell would (32 or less: failed); without one the
// shell runs.
#pragma once
#include <windows.h>

#include <functional>

typedef std::function<INT_PTR(HWND owner, const char* file, const char* folder)> ShellOpenHandler;

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);
INT_PTR ShellOpen(HWND owner, const char* file, const char* folder);
