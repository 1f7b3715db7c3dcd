// A stand-in for the engine library in the data source's tests: the nine
// entry points with behaviour the tests set, and a record of the calls.
#pragma once
#include <windows.h>

#include "EngineEntries.h"

struct EngineDoubleConfig {
  TW_UINT16 openResult = 0;        // TW_IdentityMsg MSG_OPENDS
  TW_UINT16 closeResult = 0;       // TW_IdentityMsg MSG_CLOSEDS
  TW_UINT16 getParameterResult = 0;
  TW_UINT32 dialogWindow = 0;      // TW_InterfaceMsg with ShowUI
  bool failureTold = false;        // with no dialog, TW_InterfaceMsg notifies 2 first
  TW_UINT16 noUiResult = 1;        // TW_InterfaceMsg without ShowUI (after notifying 1)
  TW_UINT16 pendingCount = 0;      // what TW_PendingXferMsg reports for MSG_GET / MSG_ENDXFER
  TW_UINT16 transferResult = TWRC_XFERDONE;
  // Runs first inside TW_PendingXferMsg and TW_ImageXferMsg, as a message
  // that the engine dispatches while it works would.
  void(WINAPI* meanwhile)() = nullptr;
};

struct EngineDoubleCalls {
  int identity = 0, interfaceMsg = 0, getParameter = 0, setParameter = 0, setImageLayout = 0;
  int pendingXfer = 0, setupXfer = 0, imageInfo = 0, imageXfer = 0;
  TW_UINT16 lastSetCapability = 0, lastPendingMsg = 0, lastSetupMode = 0, lastXferMode = 0xFFFF;
};

extern "C" {
typedef void(WINAPI* EngineDoubleResetProc)(const EngineDoubleConfig* config, NotifyMsgProc notify);
typedef const EngineDoubleCalls*(WINAPI* EngineDoubleCallsProc)();
typedef TwainParamBlock*(WINAPI* EngineDoubleBlockProc)();
}
