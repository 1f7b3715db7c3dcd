// Capability negotiation and the image layout, answered from the engine's
// block and the templates the source keeps.
#include <cstring>

#include "Containers.h"
#include "DataSourceFixture.h"

namespace {

// Packs a fixed-point number into the 32 bits that the containers carry. The fraction counts in
// 1/65536, so fix(8, 32768) is 8.5 and fix(5, 16384) is 5.25. A negative number goes in the signed
// whole part, with the fraction still counted upward from it.
TW_UINT32 fix(int whole, int frac = 0) { return Fix32Bits(TW_FIX32{static_cast<TW_INT16>(whole), static_cast<TW_UINT16>(frac)}); }

}  // namespace

TEST_F(DataSourceTest, IdentityIsTheSourcesOwn) {
  TW_IDENTITY id;
  // The fill makes a field the source leaves unwritten show up as 0xAA bytes, which a zeroed
  // structure would hide. The check of Manufacturer[20] depends on it: the name is shorter than
  // that, so a zero there was written by the source.
  std::memset(&id, 0xAA, sizeof id);
  ASSERT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_EQ(id.Id, 0u);
  EXPECT_EQ(id.Version.MajorNum, 1);
  EXPECT_EQ(id.Version.MinorNum, 0);
  EXPECT_EQ(id.Version.Language, 13);
  EXPECT_EQ(id.Version.Country, 1);
  EXPECT_STREQ(id.Version.Info, "V2.01");
  EXPECT_EQ(id.ProtocolMajor, 1);
  EXPECT_EQ(id.ProtocolMinor, 5);
  EXPECT_EQ(id.SupportedGroups, 3u);
  EXPECT_STREQ(id.Manufacturer, "Tarv Inc.");
  EXPECT_STREQ(id.ProductFamily, "Kestora-6P");
  EXPECT_STREQ(id.ProductName, "Lintra Twain Module 32(Epp Mode)");
  EXPECT_EQ(id.Manufacturer[20], 0) << "the rest of the field is cleared";
}

TEST_F(DataSourceTest, TransferMechanisms) {
  enterState(STATE_4);
  TW_CAPABILITY cap;
  ASSERT_EQ(capability(MSG_GET, ICAP_XFERMECH, &cap), TWRC_SUCCESS);
  Enumeration e = readEnumeration(cap);
  EXPECT_EQ(e.itemType, TWTY_INT16);
  EXPECT_EQ(e.items, (std::vector<TW_UINT32>{2, 1, 0}));
  EXPECT_EQ(e.currentIndex, 2u);
  EXPECT_EQ(e.defaultIndex, 0u);
  ASSERT_EQ(capability(MSG_GETCURRENT, ICAP_XFERMECH, &cap), TWRC_SUCCESS);
  TW_UINT16 type;
  EXPECT_EQ(readOneValue(cap, &type), 2u);
  EXPECT_EQ(type, TWTY_INT16);
  // 3 is not among the offered items 2, 1 and 0, so it is refused. The next set passes 1, which is
  // listed, and gets through although its item type is UINT16 while the list reports INT16.
  EXPECT_EQ(setOneValue(ICAP_XFERMECH, TWTY_UINT16, 3), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  EXPECT_EQ(setOneValue(ICAP_XFERMECH, TWTY_UINT16, 1), TWRC_SUCCESS);
  // The double records the capability in TW_SetParameter, so this proves that the accepted value
  // was passed on to the engine and not just stored in the source.
  EXPECT_EQ(calls->lastSetCapability, ICAP_XFERMECH);
}

TEST_F(DataSourceTest, PhysicalSizeAndLayoutInInches) {
  enterState(STATE_4);
  TW_CAPABILITY cap;
  ASSERT_EQ(capability(MSG_GET, ICAP_PHYSICALWIDTH, &cap), TWRC_SUCCESS);
  // The double's block gives 8500 and 11500 thousandths of an inch, which must come out as 8.5 and
  // 11.5. The frame below is converted in the same way: its right edge of 5250 becomes 5.25, that
  // is 5 and 16384/65536.
  EXPECT_EQ(readOneValue(cap), fix(8, 32768));
  ASSERT_EQ(capability(MSG_GET, ICAP_PHYSICALHEIGHT, &cap), TWRC_SUCCESS);
  EXPECT_EQ(readOneValue(cap), fix(11, 32768));

  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  EXPECT_EQ(Fix32Bits(layout.Frame.Left), fix(1));
  EXPECT_EQ(Fix32Bits(layout.Frame.Top), fix(2));
  EXPECT_EQ(Fix32Bits(layout.Frame.Right), fix(5, 16384));
  EXPECT_EQ(Fix32Bits(layout.Frame.Bottom), fix(11));
  EXPECT_EQ(layout.DocumentNumber, 1u);
  EXPECT_EQ(layout.FrameNumber, 1u);

  // A frame set in state 4 reaches the engine in thousandths of an inch.
  layout.Frame.Right = TW_FIX32{3, 32768};
  ASSERT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
  EXPECT_EQ(block->frameRight, 3500);
  EXPECT_EQ(calls->setImageLayout, 1);
  ASSERT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout), TWRC_SUCCESS);
  // A reset frame covers the whole physical size, 8500 by 11500. It does not go back to the 5250
  // by 11000 corner that the double's rebuild starts with, so the two cases can be told apart.
  EXPECT_EQ(block->frameRight, 8500);
  EXPECT_EQ(block->frameBottom, 11500);

  // Outside state 4 both changes fail, but with different condition codes: BADVALUE for SET and
  // BADPROTOCOL for RESET. The state table in StateMachineTest.cpp expects the same pair.
  enterState(STATE_5);
  EXPECT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  EXPECT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADPROTOCOL);
}

TEST_F(DataSourceTest, UnitsLastOnlyUntilTheNextRequest) {
  enterState(STATE_4);
  ASSERT_EQ(setOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS), TWRC_SUCCESS);
  // The block has to be looked at before the next request. The double's TW_GetParameter rebuilds
  // it and keeps only the transfer count and the bit-depth reduction, so units fall back to 0,
  // which is TWUN_INCHES.
  EXPECT_EQ(block->units, TWUN_PIXELS);
  TW_CAPABILITY cap;
  ASSERT_EQ(capability(MSG_GETCURRENT, ICAP_UNITS, &cap), TWRC_SUCCESS);
  EXPECT_EQ(readOneValue(cap), TWUN_INCHES);
}

TEST_F(DataSourceTest, ThresholdAndPlanarChunky) {
  enterState(STATE_4);
  // The threshold list runs from 0 to 255, so 256 is the first whole value past it. An accepted
  // value is its own index, as 200 shows below, and it is still reported by the following GET,
  // unlike the units.
  EXPECT_EQ(setOneValue(ICAP_THRESHOLD, TWTY_FIX32, fix(256)), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  EXPECT_EQ(setOneValue(ICAP_THRESHOLD, TWTY_FIX32, fix(200)), TWRC_SUCCESS);
  TW_CAPABILITY cap;
  ASSERT_EQ(capability(MSG_GET, ICAP_THRESHOLD, &cap), TWRC_SUCCESS);
  Enumeration e = readEnumeration(cap);
  EXPECT_EQ(e.numItems, 256u);
  EXPECT_EQ(e.currentIndex, 200u);
  EXPECT_EQ(e.items[255], fix(255));

  // Only 0, chunky data, is accepted here; 1 would ask for separate colour planes.
  EXPECT_EQ(setOneValue(ICAP_PLANARCHUNKY, TWTY_UINT16, 0), TWRC_SUCCESS);
  EXPECT_EQ(setOneValue(ICAP_PLANARCHUNKY, TWTY_UINT16, 1), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
}

// The flavour that reaches the block depends on the product name of the application as well as on
// the value asked for. The first two rows differ only in the end of the name and get different
// results, so a match on the shared beginning would fail one of them. The last row shows that an
// unlisted application gets what it asked for.
TEST_F(DataSourceTest, PixelFlavorClientRule) {
  struct Case {
    const char* product;
    TW_UINT16 set, kept;
  };
  const Case cases[] = {
      {"Delrina WinFax PRO 8", TWPF_VANILLA, TWPF_CHOCOLATE},
      {"Delrina WinFax", TWPF_VANILLA, TWPF_VANILLA},
      {"OmniPage Pro", TWPF_CHOCOLATE, TWPF_VANILLA},
      {"HALO Desktop Imager 2", TWPF_CHOCOLATE, TWPF_VANILLA},
      {"Test Application", TWPF_CHOCOLATE, TWPF_CHOCOLATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    // The name must be in place before enterState, which copies the whole of app into the source's
    // appIdentity.
    std::strcpy(app.ProductName, c.product);
    enterState(STATE_4);
    ASSERT_EQ(setOneValue(ICAP_PIXELFLAVOR, TWTY_UINT16, c.set), TWRC_SUCCESS);
    // This reads the block directly because a fresh TW_GetParameter would set the flavour back to
    // vanilla.
    EXPECT_EQ(block->pixelFlavor, c.kept);
  }
}

TEST_F(DataSourceTest, ListsAreOfferedWholeAndNeverReadPastTheirEnd) {
  enterState(STATE_4);
  TW_CAPABILITY cap;
  ASSERT_EQ(capability(MSG_GET, ICAP_XRESOLUTION, &cap), TWRC_SUCCESS);
  Enumeration res = readEnumeration(cap);
  // The double fills the list with i + 1, so item 4799 is 4800 and the current index 99 stands for
  // 100. That index is not taken from the block, whose resolution is 300.
  EXPECT_EQ(res.numItems, 4800u);
  EXPECT_EQ(res.items[4799], 4800u);
  EXPECT_EQ(res.currentIndex, 99u);

  // Brightness: a one-value outside the list is refused.
  for (int bad : {-5, 201, 300}) {
    EXPECT_EQ(setOneValue(ICAP_BRIGHTNESS, TWTY_FIX32, fix(bad)), TWRC_FAILURE) << bad;
    EXPECT_EQ(status(), TWCC_BADVALUE);
  }
  // The number is taken as a position in the list of 201 items, which run from -100 to 100. So 50
  // gives current index 50, where the item is 50 - 100 = -50, and the accepted range is 0 to 200.
  // This is why -5 is refused above although the list has an item of that value.
  EXPECT_EQ(setOneValue(ICAP_BRIGHTNESS, TWTY_FIX32, fix(50)), TWRC_SUCCESS);
  ASSERT_EQ(capability(MSG_GET, ICAP_BRIGHTNESS, &cap), TWRC_SUCCESS);
  Enumeration b = readEnumeration(cap);
  EXPECT_EQ(b.numItems, 201u);
  EXPECT_EQ(b.currentIndex, 50u);
  EXPECT_EQ(b.items[0], fix(-100)) << "a negative whole keeps a zero fraction";

  // A short contrast list set while the kept index lies past it.
  EXPECT_EQ(setEnumeration(ICAP_CONTRAST, TWTY_FIX32, {fix(1), fix(2), fix(3)}), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  // Whichever list the source holds after the refusal, the index it reports must still point
  // inside it.
  ASSERT_EQ(capability(MSG_GET, ICAP_CONTRAST, &cap), TWRC_SUCCESS);
  Enumeration c = readEnumeration(cap);
  EXPECT_LT(c.currentIndex, c.numItems);

  // An empty bit-depth list names no depth.
  EXPECT_EQ(setEnumeration(ICAP_BITDEPTH, TWTY_UINT16, {}), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
}

TEST_F(DataSourceTest, PixelTypeListReplacesTheBitDepths) {
  enterState(STATE_4);
  // Each pixel type brings its own depth, so black-and-white and gray give the depths 1 and 8 in
  // the same order. These lists live in the source, and neither SetUp nor enterState touches them,
  // which is why the test ends by setting all three types again.
  ASSERT_EQ(setEnumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_BW, TWPT_GRAY}), TWRC_SUCCESS);
  TW_CAPABILITY cap;
  ASSERT_EQ(capability(MSG_GET, ICAP_BITDEPTH, &cap), TWRC_SUCCESS);
  EXPECT_EQ(readEnumeration(cap).items, (std::vector<TW_UINT32>{1, 8}));
  // Three depths do not fit two pixel types, even though each value by itself is a known depth.
  // The list of two that follows is accepted.
  EXPECT_EQ(setEnumeration(ICAP_BITDEPTH, TWTY_UINT16, {1, 8, 8}), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  EXPECT_EQ(setEnumeration(ICAP_BITDEPTH, TWTY_UINT16, {1, 8}), TWRC_SUCCESS);
  // The rebuilt block starts with a depth of 8, so a 1 here can only come from the list, whose
  // current index 0 selects its first item.
  EXPECT_EQ(block->bitDepth, 1);
  EXPECT_EQ(setOneValue(ICAP_BITDEPTH, TWTY_UINT16, 4), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  // Put the templates back for the tests that follow.
  ASSERT_EQ(setEnumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_RGB, TWPT_GRAY, TWPT_BW}), TWRC_SUCCESS);
}

TEST_F(DataSourceTest, UnsupportedAndFailedRequests) {
  enterState(STATE_4);
  TW_CAPABILITY cap;
  // The three refusals are told apart by their condition codes. A capability the source does not
  // offer, or does not let the application set, gives BADCAP, while a known capability with a
  // message that is not served gives BADPROTOCOL.
  EXPECT_EQ(capability(MSG_GET, ICAP_GAMMA, &cap), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADCAP);
  EXPECT_EQ(capability(MSG_QUERYSUPPORT, ICAP_XFERMECH, &cap), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADPROTOCOL);
  EXPECT_EQ(setOneValue(CAP_FEEDERLOADED, TWTY_BOOL, 1), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADCAP);
  // A container the source cannot lock ends the call as a failure.
  cap = TW_CAPABILITY{ICAP_UNITS, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(0x12340)};
  EXPECT_EQ(call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_LOWMEMORY);
}

namespace {

// An application's container block of exactly `size` bytes (at least the
// header's), whose header says more than the block holds or just enough.
struct RawContainer {
  const char* name;
  TW_UINT16 cap, conType, itemType;
  // Written at offset 2 whatever the container type. In a one-value the same four bytes are the
  // item, so this field then supplies the value instead of a count.
  TW_UINT32 numItems;
  size_t size;
  TW_UINT16 result, condition;
};

// The packed header is 14 bytes: the type at 0, the count at 2, the current index at 6 and the
// default index at 10. The sizes in the rows are relative to this.
const size_t ENUM_HEADER = offsetof(TW_ENUMERATION, ItemList);

// Each refused row needs more bytes than its block has: three 2-byte pixel types need 6 after the
// header and get 2. The brightness count tests the arithmetic too: 0x7FFFFFFF * 4 + 14 wraps to 10
// in 32 bits, which would seem to fit the 18-byte block. In the array row the count 0xFFFFFFFF is
// read as a one-value's INT16 item, which is -1.
const RawContainer rawContainers[] = {
    {"one-value without its item", ICAP_UNITS, TWON_ONEVALUE, TWTY_INT16, 0, 2, TWRC_FAILURE, TWCC_BADVALUE},
    {"FIX32 one-value cut short", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_FIX32, 0, 4, TWRC_FAILURE, TWCC_BADVALUE},
    {"one-value without its type", ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, 0, 1, TWRC_FAILURE, TWCC_BADVALUE},
    {"enumeration header cut short", ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, 1, 10, TWRC_FAILURE,
     TWCC_BADVALUE},
    {"enumeration without its items", ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, 1, ENUM_HEADER, TWRC_FAILURE,
     TWCC_BADVALUE},
    {"brightness list far longer than its block", ICAP_BRIGHTNESS, TWON_ENUMERATION, TWTY_FIX32, 0x7FFFFFFF,
     ENUM_HEADER + 4, TWRC_FAILURE, TWCC_BADVALUE},
    {"pixel types past the block", ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, 3, ENUM_HEADER + 2, TWRC_FAILURE,
     TWCC_BADVALUE},
    {"reductions past the block", ICAP_BITDEPTHREDUCTION, TWON_ENUMERATION, TWTY_UINT16, 2, ENUM_HEADER + 2,
     TWRC_FAILURE, TWCC_BADVALUE},
    {"string items past the block", ICAP_UNITS, TWON_ENUMERATION, TWTY_STR255, 1, ENUM_HEADER + 1, TWRC_FAILURE,
     TWCC_BADVALUE},
    {"threshold without its current index", ICAP_THRESHOLD, TWON_ENUMERATION, TWTY_FIX32, 1, 8, TWRC_FAILURE,
     TWCC_BADVALUE},
    // Only the first item is read: a long count over a block that holds it is served.
    {"units: first item of a long list", ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, 0xFFFFFFFF, ENUM_HEADER + 2,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"an array read as a one-value", CAP_XFERCOUNT, TWON_ARRAY, TWTY_INT16, 0xFFFFFFFF, 6, TWRC_SUCCESS,
     TWCC_SUCCESS},
};

}  // namespace

TEST_F(DataSourceTest, ContainersAreReadOnlyAsFarAsTheirBlocks) {
  for (const RawContainer& c : rawContainers) {
    SCOPED_TRACE(c.name);
    enterState(STATE_4);
    // The header as the application wrote it, then as much as the block holds.
    uint8_t header[ENUM_HEADER + 2] = {};
    // The fields are copied one by one to their packed offsets, because a block may be too small
    // to be written through a TW_ENUMERATION pointer. The default index and the first item stay
    // zero.
    std::memcpy(header, &c.itemType, 2);
    std::memcpy(header + 2, &c.numItems, 4);
    const TW_UINT32 current = 0;
    std::memcpy(header + 6, &current, 4);
    HGLOBAL h = GlobalAlloc(GHND, c.size);
    ASSERT_NE(h, nullptr);
    // The row means something only if the memory manager reports exactly this size. A block
    // rounded up would hold bytes that the row says are not there.
    ASSERT_EQ(GlobalSize(h), c.size);
    std::memcpy(GlobalLock(h), header, c.size < sizeof header ? c.size : sizeof header);
    GlobalUnlock(h);
    TW_CAPABILITY cap{c.cap, c.conType, h};
    EXPECT_EQ(call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), c.result);
    EXPECT_EQ(status(), c.condition);
    GlobalFree(h);
  }
}

TEST_F(DataSourceTest, ContainerItemsRunningIntoUnreadableMemory) {
  // A brightness list whose header promises 200 items where the page ends
  // after the fourth (a block the memory manager cannot size): nothing past
  // the page is read.
  enterState(STATE_4);
  auto* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
  // The 32 bytes left on the readable page hold the 14-byte header and 18 bytes of items, which is
  // four FIX32 values and half of a fifth. The 200 items promised would take 800. The name hides
  // the fixture's block member for the rest of the test.
  uint8_t* block = pages + 4096 - 32;  // aligned as a fixed block is
  auto* e = reinterpret_cast<TW_ENUMERATION*>(block);
  e->ItemType = TWTY_FIX32;
  e->NumItems = 200;
  e->CurrentIndex = e->DefaultIndex = 0;
  std::memset(block + ENUM_HEADER, 0, 32 - ENUM_HEADER);
  TW_CAPABILITY cap{ICAP_BRIGHTNESS, TWON_ENUMERATION, block};
  EXPECT_EQ(call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADVALUE);
  VirtualFree(pages, 0, MEM_RELEASE);
}
