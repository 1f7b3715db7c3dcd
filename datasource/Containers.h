// TWAIN containers in global memory, the enumeration templates the source
// keeps, and the FIX32 conversions.
#pragma once
#include <vector>

#include "Twain.h"

// The header of a TW_ENUMERATION with the items the source keeps for it.
struct EnumTemplate {
  TW_UINT16 itemType;
  TW_UINT32 numItems;
  TW_UINT32 currentIndex;
  TW_UINT32 defaultIndex;
};

TW_UINT32 ItemSize(TW_UINT16 itemType);

// Each builder stores the container type and handle in the capability;
// a block that cannot be had fails the triplet (TWCC_LOWMEMORY).
void BuildOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 value);
void BuildFix32OneValue(TW_CAPABILITY* cap, TW_FIX32 value);
// Items are given as 32-bit values and stored at the item type's size;
// FIX32 items as TW_FIX32 bits. The current index is kept below NumItems.
void BuildEnumeration(TW_CAPABILITY* cap, const EnumTemplate& header, const std::vector<TW_UINT32>& items);

// The application's container read as a one-value, by its own item type:
// the item widened to 32 bits (sign-extended for signed types, FIX32 as bits).
TW_UINT32 GetOneValue(const TW_CAPABILITY* cap);
// Item `index` of the application's enumeration; false when out of range.
bool GetEnumItem(const TW_CAPABILITY* cap, TW_UINT32* out, TW_UINT32 index);
TW_UINT16 GetEnumCurrentIndex(const TW_CAPABILITY* cap);
TW_UINT32 GetEnumCount(const TW_CAPABILITY* cap);
TW_UINT16 GetItemType(const TW_CAPABILITY* cap);
// Copies at most list.size() of the application's items into list (FIX32
// items truncated to integers) and returns how many were copied.
TW_UINT32 CopyAppEnumItems(const TW_CAPABILITY* cap, TW_INT32* list, TW_UINT32 capacity);

TW_FIX32 FloatToFix32(double value);
double Fix32ToFloat(TW_FIX32 fix);
TW_FIX32 Fix32FromBits(TW_UINT32 bits);
TW_UINT32 Fix32Bits(TW_FIX32 fix);
// An item as an integer: FIX32 truncated, other types as they are.
TW_INT32 ItemAsInteger(TW_UINT16 itemType, TW_UINT32 bits);
bool FindWord(TW_UINT16 value, const TW_UINT16* list, TW_UINT32 count);
