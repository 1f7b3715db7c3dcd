// The window class of the image views in the Properties, Image Cropping
// and Fax Enhancement dialogs.
#pragma once
#include <windows.h>

BOOL RegisterImageWndClass();
