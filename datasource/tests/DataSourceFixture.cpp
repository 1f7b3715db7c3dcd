/*
 * Loads the engine double, gives the source's global state a known start and sends requests
 * through DS_Entry as an application would. SetUp must succeed first, because every other member
 * works with the library and the pointers it obtains. Tests change config and then call enterState
 * or reconfigure, since the double works on its own copy of it. The capability helpers allocate
 * and free the containers they send, while those the source returns are freed by readEnumeration
 * and readOneValue, so each of these can be read once.
 */
#include "DataSourceFixture.h"

#include <cstring>

#include "Containers.h"
#include "EngineBridge.h"

void DataSourceTest::SetUp() {
  engine = LoadLibraryA("engine_double.dll");
  ASSERT_NE(engine, nullptr);
  reset = reinterpret_cast<EngineDoubleResetProc>(reinterpret_cast<void*>(GetProcAddress(engine, "EngineDoubleReset")));
  auto callsOf = reinterpret_cast<EngineDoubleCallsProc>(reinterpret_cast<void*>(GetProcAddress(engine, "EngineDoubleCalls")));
  auto blockOf = reinterpret_cast<EngineDoubleBlockProc>(reinterpret_cast<void*>(GetProcAddress(engine, "EngineDoubleBlock")));
  // A fatal failure here skips the test body but not TearDown, which therefore has to cope with an
  // engine that was not loaded.
  ASSERT_TRUE(reset && callsOf && blockOf);
  reset(&config, NotifyMsg);
  // Both pointers lead to static objects in the double. A later reset assigns to those objects in
  // place, so the pointers stay good until the library is freed.
  calls = callsOf();
  block = blockOf();
  UseEngineLibrary(engine);
  sourceState = STATE_3;
  conditionCode = 0;
  appIdentity = TW_IDENTITY{};
  uiWindow = nullptr;
  paramBlock = nullptr;
  app = TW_IDENTITY{};
  app.Id = 17;
  std::strcpy(app.ProductName, "Test Application");
}

void DataSourceTest::TearDown() {
  // The source has to let go of the library before it is unloaded, or it would keep entry points
  // into unmapped code.
  UseEngineLibrary(nullptr);
  if (engine) FreeLibrary(engine);
}

// Also clears the call counters and the kept dialog window, so counts are to be taken after it.
// The lists that the source keeps for its capabilities are left alone.
void DataSourceTest::enterState(uint32_t state) {
  reset(&config, NotifyMsg);
  sourceState = state;
  appIdentity = TW_IDENTITY{};
  if (state > STATE_3) appIdentity = app;
  conditionCode = 0;
  uiWindow = nullptr;
  TwainParamBlock* dummy = nullptr;
  // Calls the double directly, without the source, to fill the block that the reset emptied. This
  // already counts as one getParameter call.
  reinterpret_cast<TW_GetParameterProc>(reinterpret_cast<void*>(GetProcAddress(engine, "TW_GetParameter")))(&dummy);
  paramBlock = dummy;
}

void DataSourceTest::reconfigure() { reset(&config, NotifyMsg); }

TW_UINT16 DataSourceTest::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return DS_Entry(&app, dg, dat, msg, data);
}

TW_UINT16 DataSourceTest::status() {
  // The odd start values reveal a field that the source did not write. Reading the status clears
  // it, so a second call reports success.
  TW_STATUS s{0xEEEE, 0xEEEE};
  EXPECT_EQ(call(DG_CONTROL, DAT_STATUS, MSG_GET, &s), TWRC_SUCCESS);
  EXPECT_EQ(s.Reserved, 0);
  return s.ConditionCode;
}

TW_UINT16 DataSourceTest::capability(TW_UINT16 msg, TW_UINT16 cap, TW_CAPABILITY* out) {
  *out = TW_CAPABILITY{cap, TWON_DONTCARE16, nullptr};
  return call(DG_CONTROL, DAT_CAPABILITY, msg, out);
}

TW_UINT16 DataSourceTest::setOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
  one->ItemType = itemType;
  one->Item = item;
  GlobalUnlock(h);
  TW_CAPABILITY c{cap, TWON_ONEVALUE, h};
  const TW_UINT16 rc = call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  GlobalFree(h);
  return rc;
}

TW_UINT16 DataSourceTest::setEnumeration(TW_UINT16 cap, TW_UINT16 itemType, const std::vector<TW_UINT32>& items,
                                         TW_UINT32 current) {
  const TW_UINT32 size = ItemSize(itemType);
  // GHND zeroes the block, and the four spare bytes leave room after the header even when the list
  // is empty.
  HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + size * items.size() + 4);
  auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(h));
  e->ItemType = itemType;
  e->NumItems = static_cast<TW_UINT32>(items.size());
  e->CurrentIndex = current;
  e->DefaultIndex = 0;
  // Copies the low-order bytes of each value, which come first in memory on Windows, so a 2-byte
  // item keeps the lower half.
  for (size_t i = 0; i < items.size(); ++i) std::memcpy(e->ItemList + i * size, &items[i], size);
  GlobalUnlock(h);
  TW_CAPABILITY c{cap, TWON_ENUMERATION, h};
  const TW_UINT16 rc = call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  GlobalFree(h);
  return rc;
}

Enumeration readEnumeration(const TW_CAPABILITY& cap) {
  Enumeration out{};
  EXPECT_EQ(cap.ConType, TWON_ENUMERATION);
  auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(cap.hContainer));
  if (!e) return out;
  out.itemType = e->ItemType;
  out.numItems = e->NumItems;
  out.currentIndex = e->CurrentIndex;
  out.defaultIndex = e->DefaultIndex;
  const TW_UINT32 size = ItemSize(e->ItemType);
  for (TW_UINT32 i = 0; i < e->NumItems; ++i) {
    TW_UINT32 v = 0;
    // An item shorter than four bytes is widened with zeros, without its sign. Of a longer one
    // only the first four bytes are kept.
    std::memcpy(&v, e->ItemList + i * size, size < 4 ? size : 4);
    out.items.push_back(v);
  }
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
  return out;
}

TW_UINT32 readOneValue(const TW_CAPABILITY& cap, TW_UINT16* itemType) {
  EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
  auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer));
  if (!one) return 0xDEADBEEF;
  const TW_UINT32 v = one->Item;
  if (itemType) *itemType = one->ItemType;
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
  return v;
}
