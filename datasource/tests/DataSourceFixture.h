// The data source linked into the test, talking to the engine double.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "DataSource.h"
#include "EngineDouble.h"

extern "C" {
TW_UINT16 TW_CALLINGSTYLE DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
}

class DataSourceTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the source in a state as if the application had got it there.
  void enterState(uint32_t state);
  // The engine double takes `config` again; the source keeps its state.
  void reconfigure();
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  TW_UINT16 status();  // DAT_STATUS: the condition code, which it clears

  // Capability helpers: GET-type requests give the container the source built.
  TW_UINT16 capability(TW_UINT16 msg, TW_UINT16 cap, TW_CAPABILITY* out);
  TW_UINT16 setOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item);
  TW_UINT16 setEnumeration(TW_UINT16 cap, TW_UINT16 itemType, const std::vector<TW_UINT32>& items,
                           TW_UINT32 current = 0);

  EngineDoubleConfig config;
  const EngineDoubleCalls* calls = nullptr;
  TwainParamBlock* block = nullptr;
  TW_IDENTITY app{};

 private:
  HMODULE engine = nullptr;
  EngineDoubleResetProc reset = nullptr;
};

// A container's contents, read back from its global block.
struct Enumeration {
  TW_UINT16 itemType;
  TW_UINT32 numItems, currentIndex, defaultIndex;
  std::vector<TW_UINT32> items;  // widened; FIX32 as their bits
};
Enumeration readEnumeration(const TW_CAPABILITY& cap);
TW_UINT32 readOneValue(const TW_CAPABILITY& cap, TW_UINT16* itemType = nullptr);
