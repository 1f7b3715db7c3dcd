// What the tests reach in the test data source directly (it is loaded in
// their process): its record of the triplets it was sent, and a way to make
// it send a notice to the source manager as a real source would.
#pragma once
#include "Twain.h"

struct RecordedTriplet {
  TW_UINT32 originId;
  TW_UINT32 group;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

// A custom triplet DG_CONTROL / kSendNoticeDat / <notice> makes the source
// send <notice> from inside that call.
constexpr TW_UINT16 kSendNoticeDat = DAT_CUSTOMBASE + 1;

typedef int(__cdecl* TestSourceTripletsProc)(const RecordedTriplet** triplets);
typedef void(__cdecl* TestSourceClearProc)();
typedef TW_UINT16(__cdecl* TestSourceSendProc)(TW_UINT16 notice);
typedef void(__cdecl* TestSourceRefuseOpenProc)(TW_UINT16 condition);
typedef int(__cdecl* TestSourceStateProc)();
