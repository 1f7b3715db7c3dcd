// The nine TWAIN entry points of the engine library (exports 1..9), as
// the data source calls them; see EngineEntries.h for their types.
#pragma once
#include "EngineEntries.h"

extern "C" {
TW_UINT16 WINAPI TW_IdentityMsg(TW_IDENTITY* source, TW_UINT16 msg, TW_IDENTITY* app);
TW_UINT32 WINAPI TW_InterfaceMsg(TW_USERINTERFACE* ui, TW_UINT16 msg);
TW_UINT16 WINAPI TW_GetParameter(TwainParamBlock** out);
TW_UINT16 WINAPI TW_SetParameter(TwainParamBlock** block, TW_UINT16 capability);
TW_UINT16 WINAPI TW_PendingXferMsg(TW_UINT16 msg, TW_UINT16* pending);
TW_UINT16 WINAPI TW_SetImageLayout(TwainParamBlock** block);
TW_UINT16 WINAPI TW_SetupXferMsg(TW_UINT16 mode, DsEntryArgs* args);
TW_UINT16 WINAPI TW_ImageInfoMsg(TW_IMAGEINFO* info);
TW_UINT16 WINAPI TW_ImageXferMsg(TW_UINT16 mode, DsEntryArgs* args);
}

// The window that owns messages and progress, and whether the user
// interface of the last enable is shown.
extern HWND ownerWindow;
extern BOOL userInterfaceShown;
