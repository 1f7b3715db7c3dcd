// The nine TWAIN entry points of the engine library (exports 1..9), as
// the data source calls them, are declared in EngineEntries.h; this adds
// the engine-side TWAIN state.
#pragma once
#include "EngineEntries.h"

// The window that owns messages and progress, and whether the user
// interface of the last enable is shown.
extern HWND ownerWindow;
extern BOOL userInterfaceShown;
