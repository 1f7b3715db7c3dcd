// The source manager's own module, for its dialog resource.
#pragma once
#include <windows.h>

HMODULE sourceManagerModule();
