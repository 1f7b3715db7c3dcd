// Messages between the scanner windows.
#pragma once
#include <windows.h>

// The three-region button tells its parent which area was clicked:
// wParam FUNBUTTON_SCAN, FUNBUTTON_PREVIEW, FUNBUTTON_CLOSE or 0, lParam 0.
#define WM_FUNBUTTON 1002
enum : WPARAM { FUNBUTTON_NONE = 0, FUNBUTTON_SCAN = 1, FUNBUTTON_PREVIEW = 2, FUNBUTTON_CLOSE = 4 };

// Asked of the window under the mouse when a help bubble leaves a bitmap
// button: another bitmap button answers BUBBLE_ANSWER and takes the bubble
// over on its own mouse move.
#define WM_BUBBLEQUERY 1114
#define BUBBLE_ANSWER 0x2000
