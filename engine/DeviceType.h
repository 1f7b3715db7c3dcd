// The device type of the connected scanner, as the driver reported it when
// the session connected. Jobs belong to one device type; default frames and
// the preview depend on it.
#pragma once
#include <windows.h>

WORD GetDeviceType();
void SetDeviceType(WORD type);
