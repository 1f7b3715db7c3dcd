// The calls into the engine library: each entry is looked up by name at
// every call, so nothing of the engine is cached here.
#pragma once
#include "EngineEntries.h"

bool LoadEngineLibrary();
void FreeEngineLibrary();
// The engine module the bridge calls into (tests hand in one of their own).
void UseEngineLibrary(HMODULE engine);

TW_UINT16 CallIdentityMsg(TW_UINT16 msg);
TW_UINT32 CallInterfaceMsg(TW_USERINTERFACE* ui, TW_UINT16 msg);
TW_UINT16 CallGetParameter();
TW_UINT16 CallSetParameter(TW_UINT16 capability);
TW_UINT16 CallSetImageLayout();
TW_UINT16 CallPendingXferMsg(TW_UINT16 msg);
TW_UINT16 CallSetupXferMsg(TW_UINT16 mode, DsEntryArgs* args);
TW_UINT16 CallImageInfoMsg(TW_IMAGEINFO* info);
TW_UINT16 CallImageXferMsg(TW_UINT16 mode, DsEntryArgs* args);
