// The plain list of installed sources from which the user picks one.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Shows the dialog modally over owner (may be none) with names listed in
// order and preselected highlighted; returns the chosen index, or -1 when
// the user cancels.
int selectSource(HWND owner, const std::vector<std::string>& names, int preselected);
