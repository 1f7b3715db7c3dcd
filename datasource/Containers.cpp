/*
 * Builds TWAIN one-value and enumeration containers in global memory for the application, and
 * reads the containers the application passes in. The builders allocate a zeroed block, fill it
 * under a lock, unlock it and only then put type and handle in the capability. Most readers go
 * through AppBlock, which locks the block and checks its size before a field or item is read;
 * failures leave as TripletFailure, which DS_Entry turns into a condition code. Items travel as
 * 32-bit values, with storeItem and loadItem converting to and from the width of the item type,
 * and FIX32 carried as raw structure bits.
 */
#include "Containers.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "DataSource.h"

namespace {

// A locked global block that unlocks itself.
class LockedBlock {
 public:
  // A null handle is never passed to GlobalLock; data() is then null, just as after a failed lock,
  // so callers test data() alone.
  explicit LockedBlock(TW_HANDLE handle) : h(static_cast<HGLOBAL>(handle)), p(h ? GlobalLock(h) : nullptr) {}
  ~LockedBlock() {
    if (p) GlobalUnlock(h);
  }
  // A copy would unlock the same block a second time and upset its lock count.
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  uint8_t* data() const { return static_cast<uint8_t*>(p); }

 private:
  // Declared before p because p's initializer locks h, and members are initialized in declaration
  // order.
  HGLOBAL h;
  void* p;
};

// The bytes of a global block; 0 when the memory manager does not know it.
uint64_t blockSize(TW_HANDLE handle) {
  const SIZE_T size = GlobalSize(static_cast<HGLOBAL>(handle));
  return size == static_cast<SIZE_T>(-1) ? 0 : size;
}

// The application's container, read no further than its block reaches: a
// block that cannot be locked fails the triplet with TWCC_LOWMEMORY, one too
// short for what its header promises with TWCC_BADVALUE.
class AppBlock {
 public:
  explicit AppBlock(const TW_CAPABILITY* cap) : block(cap->hContainer) {
    if (!block.data()) throw TripletFailure{TWCC_LOWMEMORY};
    // The size can exceed what was asked for at allocation, since the memory manager may round up;
    // it bounds what may be read, not what the container claims to hold.
    size = blockSize(cap->hContainer);
  }
  // The block, when it holds at least `bytes` bytes.
  const uint8_t* need(uint64_t bytes) const {
    // Callers ask twice: first for the fixed header, then, once the item type is known, for the
    // header plus the item. No field may be read before the call that covers it.
    if (bytes > size) throw TripletFailure{TWCC_BADVALUE};
    return block.data();
  }

 private:
  LockedBlock block;
  uint64_t size = 0;
};

// GHND makes the block movable and zero-filled, so bytes the builders leave unwritten reach the
// application as zeros. The caller owns the handle until it is stored in a capability.
HGLOBAL allocate(size_t size) {
  HGLOBAL h = GlobalAlloc(GHND, size);
  if (!h) throw TripletFailure{TWCC_LOWMEMORY};
  return h;
}

// Copies the low bytes of the value, as Windows is little-endian: 0x00000102 stored as UINT16
// gives the bytes 02 01. String types are wider than the value, so the copy stops at 4 bytes.
void storeItem(uint8_t* at, TW_UINT16 itemType, TW_UINT32 value) {
  std::memcpy(at, &value, ItemSize(itemType) < 4 ? ItemSize(itemType) : 4);
}

// The bytes loadItem reads for an item of the type.
uint32_t loadSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
      return 4;
    default:
      return 2;
  }
}

const uint64_t ONEVALUE_ITEM = offsetof(TW_ONEVALUE, Item);
const uint64_t ENUM_ITEMS = offsetof(TW_ENUMERATION, ItemList);

// Where item `index` of an enumeration starts.
uint64_t enumItemAt(TW_UINT16 itemType, TW_UINT32 index) { return ENUM_ITEMS + uint64_t(index) * ItemSize(itemType); }

// Items may sit at unaligned addresses, hence memcpy for the wider types. Signed types are
// sign-extended: the byte 0xFF becomes 0xFFFFFFFF as INT8 but 255 as UINT8.
TW_UINT32 loadItem(const uint8_t* at, TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
      return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int8_t>(at[0])));
    case TWTY_UINT8:
      return at[0];
    case TWTY_INT16: {
      int16_t v;
      std::memcpy(&v, at, 2);
      return static_cast<TW_UINT32>(static_cast<int32_t>(v));
    }
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: {
      TW_UINT32 v;
      std::memcpy(&v, at, 4);
      return v;
    }
    default: {
      uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
  }
}

}  // namespace

// The stride between items in an enumeration. Unknown types count as 2 bytes, matching the
// defaults of loadSize and loadItem.
TW_UINT32 ItemSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
      return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
      return 4;
    case TWTY_STR32:
      return 34;
    case TWTY_STR64:
      return 66;
    case TWTY_STR128:
      return 130;
    case TWTY_STR255:
      return 256;
    default:
      return 2;
  }
}

void BuildOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 value) {
  HGLOBAL h = allocate(sizeof(TW_ONEVALUE));
  {
    LockedBlock block(h);
    if (!block.data()) {
      // The lock failed, so the LockedBlock still in scope holds nothing and will not touch the
      // freed handle.
      GlobalFree(h);
      throw TripletFailure{TWCC_LOWMEMORY};
    }
    auto* one = reinterpret_cast<TW_ONEVALUE*>(block.data());
    one->ItemType = itemType;
    // Narrow types overwrite only part of Item; the rest must read as zero. An INT16 of -1 ends up
    // as 0x0000FFFF.
    one->Item = 0;
    storeItem(block.data() + offsetof(TW_ONEVALUE, Item), itemType, value);
  }
  // The inner scope has ended, so the block is unlocked before its handle is handed over.
  cap->ConType = TWON_ONEVALUE;
  cap->hContainer = h;
}

void BuildFix32OneValue(TW_CAPABILITY* cap, TW_FIX32 value) { BuildOneValue(cap, TWTY_FIX32, Fix32Bits(value)); }

void BuildEnumeration(TW_CAPABILITY* cap, const EnumTemplate& header, const std::vector<TW_UINT32>& items) {
  const TW_UINT32 size = ItemSize(header.itemType);
  // The count comes from the vector; header.numItems is not read here.
  const TW_UINT32 count = static_cast<TW_UINT32>(items.size());
  // Measured up to ItemList rather than by sizeof, because the declared array is only a
  // placeholder for the items. Three UINT16 items add 6 bytes to the header.
  HGLOBAL h = allocate(offsetof(TW_ENUMERATION, ItemList) + size_t(size) * count);
  {
    LockedBlock block(h);
    if (!block.data()) {
      GlobalFree(h);
      throw TripletFailure{TWCC_LOWMEMORY};
    }
    auto* e = reinterpret_cast<TW_ENUMERATION*>(block.data());
    e->ItemType = header.itemType;
    e->NumItems = count;
    // An index past the list would send the application reading beyond it.
    e->CurrentIndex = header.currentIndex < count ? header.currentIndex : 0;
    // An empty list yields 0 for both indexes, as no index is below a count of 0.
    e->DefaultIndex = header.defaultIndex < count ? header.defaultIndex : 0;
    uint8_t* at = block.data() + offsetof(TW_ENUMERATION, ItemList);
    for (TW_UINT32 i = 0; i < count; ++i) storeItem(at + size_t(i) * size, header.itemType, items[i]);
  }
  cap->ConType = TWON_ENUMERATION;
  cap->hContainer = h;
}

TW_UINT32 GetOneValue(const TW_CAPABILITY* cap) {
  AppBlock block(cap);
  const auto* one = reinterpret_cast<const TW_ONEVALUE*>(block.need(ONEVALUE_ITEM));
  const TW_UINT16 type = one->ItemType;
  // The type read from the header decides how many bytes the second check demands, so a UINT8 item
  // passes in a block too short for a UINT32.
  return loadItem(block.need(ONEVALUE_ITEM + loadSize(type)) + ONEVALUE_ITEM, type);
}

TW_UINT16 GetItemType(const TW_CAPABILITY* cap) {
  AppBlock block(cap);
  return reinterpret_cast<const TW_ONEVALUE*>(block.need(ONEVALUE_ITEM))->ItemType;
}

bool GetEnumItem(const TW_CAPABILITY* cap, TW_UINT32* out, TW_UINT32 index) {
  AppBlock block(cap);
  const auto* e = reinterpret_cast<const TW_ENUMERATION*>(block.need(ENUM_ITEMS));
  // Checked against the application's own count, and *out stays untouched on false. The block size
  // is checked separately below, since NumItems may promise more than the block holds.
  if (index >= e->NumItems) return false;
  const uint64_t at = enumItemAt(e->ItemType, index);
  *out = loadItem(block.need(at + loadSize(e->ItemType)) + at, e->ItemType);
  return true;
}

TW_UINT16 GetEnumCurrentIndex(const TW_CAPABILITY* cap) {
  LockedBlock block(cap->hContainer);
  const uint64_t end = offsetof(TW_ENUMERATION, CurrentIndex) + sizeof(TW_UINT32);
  // Unlike the other readers this one does not throw: a block that is missing or too short gives
  // 0xFFFF. Only the bytes up to the end of CurrentIndex are needed.
  if (!block.data() || blockSize(cap->hContainer) < end) return 0xFFFF;
  return static_cast<TW_UINT16>(reinterpret_cast<const TW_ENUMERATION*>(block.data())->CurrentIndex);
}

TW_UINT32 GetEnumCount(const TW_CAPABILITY* cap) {
  AppBlock block(cap);
  return reinterpret_cast<const TW_ENUMERATION*>(block.need(ENUM_ITEMS))->NumItems;
}

TW_UINT32 CopyAppEnumItems(const TW_CAPABILITY* cap, TW_INT32* list, TW_UINT32 capacity) {
  AppBlock block(cap);
  const auto* e = reinterpret_cast<const TW_ENUMERATION*>(block.need(ENUM_ITEMS));
  const TW_UINT16 type = e->ItemType;
  const TW_UINT32 n = e->NumItems < capacity ? e->NumItems : capacity;
  // Must come before the check below, where n - 1 would wrap around for an empty list.
  if (n == 0) return 0;
  // Every item copied lies inside the block.
  const uint8_t* at = block.need(enumItemAt(type, n - 1) + loadSize(type)) + ENUM_ITEMS;
  const TW_UINT32 size = ItemSize(type);
  for (TW_UINT32 i = 0; i < n; ++i) list[i] = ItemAsInteger(type, loadItem(at + size_t(i) * size, type));
  return n;
}

TW_FIX32 FloatToFix32(double value) {
  // Scales to 1/65536 units and adds half a unit to round: 8.5 gives 557056, so Whole is 8 and
  // Frac is 32768. The scaled value must fit in int32_t.
  const int32_t v = static_cast<int32_t>(value * 65536.0 + 0.5);
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(v >> 16);
  fix.Frac = static_cast<TW_UINT16>(v & 0xFFFF);
  return fix;
}

// Frac always adds to Whole, even for negatives: -1.5 is held as Whole -2 with Frac 32768.
double Fix32ToFloat(TW_FIX32 fix) { return fix.Whole + fix.Frac / 65536.0; }

TW_FIX32 Fix32FromBits(TW_UINT32 bits) {
  TW_FIX32 fix;
  std::memcpy(&fix, &bits, sizeof fix);
  return fix;
}

TW_UINT32 Fix32Bits(TW_FIX32 fix) {
  // Exactly the bytes of the structure: a negative whole must not spill
  // into the fraction.
  TW_UINT32 bits;
  // Whole comes first in the structure and so lands in the low 16 bits: 1.5 gives 0x80000001,
  // which is not the 16.16 number 0x00018000. Use Fix32FromBits to undo it.
  std::memcpy(&bits, &fix, sizeof bits);
  return bits;
}

TW_INT32 ItemAsInteger(TW_UINT16 itemType, TW_UINT32 bits) {
  // The cast drops the fraction toward zero: 8.5 becomes 8 and -1.5 becomes -1.
  if (itemType == TWTY_FIX32) return static_cast<TW_INT32>(Fix32ToFloat(Fix32FromBits(bits)));
  return static_cast<TW_INT32>(bits);
}

bool FindWord(TW_UINT16 value, const TW_UINT16* list, TW_UINT32 count) {
  for (TW_UINT32 i = 0; i < count; ++i)
    if (list[i] == value) return true;
  return false;
}
