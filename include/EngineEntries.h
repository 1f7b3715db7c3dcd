// The engine library's nine TWAIN entry points (exports 1..9 of
// VEMOEZ32.dll, looked up by name) and the data source's notification entry.
// 16-bit arguments travel as 32-bit stack words.
#pragma once
#include <windows.h>

#include "DsEntryArgs.h"
#include "Twain.h"
#include "TwainParamBlock.h"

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

// The data source's export 2, with one of the codes below.
void WINAPI NotifyMsg(TW_UINT16 code);
}

// Codes of NotifyMsg: the user closed the dialog, an image is ready, the
// request in progress fails and the user has been told why.
enum : TW_UINT16 { NOTIFY_CLOSE = 0, NOTIFY_IMAGE_READY = 1, NOTIFY_FAILURE_TOLD = 2 };

// For callers that look the entries up by name.
typedef decltype(&TW_IdentityMsg) TW_IdentityMsgProc;
typedef decltype(&TW_InterfaceMsg) TW_InterfaceMsgProc;
typedef decltype(&TW_GetParameter) TW_GetParameterProc;
typedef decltype(&TW_SetParameter) TW_SetParameterProc;
typedef decltype(&TW_PendingXferMsg) TW_PendingXferMsgProc;
typedef decltype(&TW_SetImageLayout) TW_SetImageLayoutProc;
typedef decltype(&TW_SetupXferMsg) TW_SetupXferMsgProc;
typedef decltype(&TW_ImageInfoMsg) TW_ImageInfoMsgProc;
typedef decltype(&TW_ImageXferMsg) TW_ImageXferMsgProc;
typedef decltype(&NotifyMsg) NotifyMsgProc;

// The engine's own numbering of transfers (not TWAIN's ICAP_XFERMECH).
enum : TW_UINT16 { ENGINE_XFER_NATIVE = 0, ENGINE_XFER_MEMORY = 1, ENGINE_XFER_FILE = 2 };
// Modes of TW_SetupXferMsg.
enum : TW_UINT16 { SETUP_MEMORY_SIZES = 1, SETUP_FILE_SET = 3, SETUP_FILE_GET = 4 };
