// The data source's process-wide state and its triplet handlers.
#pragma once
#include <windows.h>

#include <cstdint>

#include "DsEntryArgs.h"
#include "Twain.h"
#include "TwainParamBlock.h"

enum SourceState : uint32_t { STATE_3 = 300, STATE_4 = 400, STATE_5 = 500, STATE_6 = 600 };

extern uint32_t sourceState;
extern TW_UINT16 conditionCode;
extern TW_IDENTITY sourceIdentity;
extern TW_IDENTITY appIdentity;
extern HWND uiWindow;
extern TwainParamBlock* paramBlock;

// A failure that ends a triplet with TWRC_FAILURE and this condition code.
struct TripletFailure {
  TW_UINT16 condition;
};

typedef TW_UINT16 (*TripletHandler)(DsEntryArgs* args);

TW_UINT16 HandleIdentity(DsEntryArgs* args);
TW_UINT16 HandleUserInterface(DsEntryArgs* args);
TW_UINT16 HandleCapability(DsEntryArgs* args);
TW_UINT16 HandleStatus(DsEntryArgs* args);
TW_UINT16 HandlePendingXfers(DsEntryArgs* args);
TW_UINT16 HandleSetupMemXfer(DsEntryArgs* args);
TW_UINT16 HandleSetupFileXfer(DsEntryArgs* args);
TW_UINT16 HandleXferGroup(DsEntryArgs* args);
TW_UINT16 HandleImageInfo(DsEntryArgs* args);
TW_UINT16 HandleImageLayout(DsEntryArgs* args);
TW_UINT16 HandleImageMemXfer(DsEntryArgs* args);
TW_UINT16 HandleImageNativeXfer(DsEntryArgs* args);
TW_UINT16 HandleImageFileXfer(DsEntryArgs* args);

// The structure a triplet reads or writes. TWAIN counts a missing one as the
// application's error: the triplet is refused with TWCC_BADVALUE before it
// changes anything.
template <class T>
T* requiredData(const DsEntryArgs* args) {
  if (!args->data) throw TripletFailure{TWCC_BADVALUE};
  return static_cast<T*>(args->data);
}

// A failed triplet: the condition code is kept for DAT_STATUS.
inline TW_UINT16 fail(TW_UINT16 condition) {
  conditionCode = condition;
  return TWRC_FAILURE;
}

// The block's physical size in the given units; nothing is written for
// units other than inches, centimetres and pixels.
void PhysicalWidthInUnits(TW_FIX32* out, TW_UINT16 units);
void PhysicalHeightInUnits(TW_FIX32* out, TW_UINT16 units);

void SignalXferReady();
void RequestCloseDS();
