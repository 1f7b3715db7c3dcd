// The engine library's nine TWAIN entry points (exports 1..9 of
// VEMOEZ32.dll, looked up by name) and the data source's notification entry.
// 16-bit arguments travel as 32-bit stack words.
#pragma once
#include <windows.h>

#include "DsEntryArgs.h"
#include "Twain.h"
#include "TwainParamBlock.h"

extern "C" {
typedef TW_UINT16(WINAPI* TW_IdentityMsgProc)(TW_IDENTITY* source, TW_UINT16 msg, TW_IDENTITY* app);
typedef TW_UINT32(WINAPI* TW_InterfaceMsgProc)(TW_USERINTERFACE* ui, TW_UINT16 msg);
typedef TW_UINT16(WINAPI* TW_GetParameterProc)(TwainParamBlock** out);
typedef TW_UINT16(WINAPI* TW_SetParameterProc)(TwainParamBlock** block, TW_UINT16 capability);
typedef TW_UINT16(WINAPI* TW_PendingXferMsgProc)(TW_UINT16 msg, TW_UINT16* pending);
typedef TW_UINT16(WINAPI* TW_SetImageLayoutProc)(TwainParamBlock** block);
typedef TW_UINT16(WINAPI* TW_SetupXferMsgProc)(TW_UINT16 mode, DsEntryArgs* args);
typedef TW_UINT16(WINAPI* TW_ImageInfoMsgProc)(TW_IMAGEINFO* info);
typedef TW_UINT16(WINAPI* TW_ImageXferMsgProc)(TW_UINT16 mode, DsEntryArgs* args);

// The data source's export 2: 1 an image is ready, 0 the user closed the dialog.
typedef void(WINAPI* NotifyMsgProc)(TW_UINT16 code);
}

// The engine's own numbering of transfers (not TWAIN's ICAP_XFERMECH).
enum : TW_UINT16 { ENGINE_XFER_NATIVE = 0, ENGINE_XFER_MEMORY = 1, ENGINE_XFER_FILE = 2 };
// Modes of TW_SetupXferMsg.
enum : TW_UINT16 { SETUP_MEMORY_SIZES = 1, SETUP_FILE_SET = 3, SETUP_FILE_GET = 4 };
