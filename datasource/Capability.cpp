// DAT_CAPABILITY: every capability the source negotiates, answered from the
// engine's TwainParamBlock and the enumeration templates kept here.
#include <cstring>
#include <vector>

#include "Containers.h"
#include "DataSource.h"
#include "EngineBridge.h"

namespace {

// Templates and item lists kept for the life of the process; SETs change
// some of them.
EnumTemplate xferMechTemplate{TWTY_INT16, 3, 2, 0};
// The first item also answers MSG_GETCURRENT and MSG_GETDEFAULT, so its place in the list matters.
const TW_UINT32 xferMechItems[] = {TWSX_MEMORY, TWSX_FILE, TWSX_NATIVE};
EnumTemplate fileFormatTemplate{TWTY_INT16, 2, 0, 0};
const TW_UINT32 fileFormatItems[] = {TWFF_BMP, TWFF_TIFF};
EnumTemplate unitsTemplate{TWTY_INT16, 2, 0, 0};
const TW_UINT32 unitsItems[] = {TWUN_INCHES, TWUN_PIXELS};
EnumTemplate pixelTypeTemplate{TWTY_INT16, 3, 0, 0};
// Runs in parallel with bitDepthItems: the depth at index i belongs to the pixel type at index i.
// A SET in pixelType() rewrites both.
TW_UINT16 pixelTypeItems[3] = {TWPT_RGB, TWPT_GRAY, TWPT_BW};
EnumTemplate bitDepthTemplate{TWTY_INT16, 3, 0, 0};
TW_UINT16 bitDepthItems[3] = {8, 8, 1};
EnumTemplate reductionTemplate{TWTY_UINT16, 2, 0, 0};
TW_INT32 reductionItems[2] = {TWBR_THRESHOLD, TWBR_HALFTONE};
// The count of 0 is a placeholder; resolution() fills it in from the engine's list at each
// MSG_GET.
EnumTemplate resolutionTemplate{TWTY_UINT32, 0, 99, 99};
EnumTemplate scalingTemplate{TWTY_FIX32, 10, 1, 1};
EnumTemplate brightnessTemplate{TWTY_FIX32, 0, 7, 7};
EnumTemplate contrastTemplate{TWTY_FIX32, 0, 7, 7};
EnumTemplate thresholdTemplate{TWTY_FIX32, 256, 127, 127};

// The number of items of the last pixel-type enumeration an application set.
TW_UINT16 pixelTypeItemCount = 0;

// MSG_RESET is not among these, so a handler that asks only isGet() takes the same branch for it
// as for MSG_SET.
bool isGet(TW_UINT16 msg) { return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT; }

TW_UINT16 unsupported() { return fail(TWCC_BADCAP); }
TW_UINT16 badValue() { return fail(TWCC_BADVALUE); }

std::vector<TW_UINT32> itemsOf(const TW_UINT32* items, TW_UINT32 count) {
  return std::vector<TW_UINT32>(items, items + count);
}

std::vector<TW_UINT32> wordItems(const TW_UINT16* items, TW_UINT32 count) {
  return std::vector<TW_UINT32>(items, items + count);
}

// Packs a whole number with a zero fraction into the 32 bits of a FIX32 item.
TW_UINT32 fix32Item(int whole) {
  TW_FIX32 fix{static_cast<TW_INT16>(whole), 0};
  return Fix32Bits(fix);
}

// The application's one-value or the first item of its enumeration; false
// for any other container.
bool oneValueOrFirstItem(const TW_CAPABILITY* cap, TW_UINT32* value) {
  if (cap->ConType == TWON_ONEVALUE) {
    *value = GetOneValue(cap);
    return true;
  }
  if (cap->ConType == TWON_ENUMERATION) return GetEnumItem(cap, value, 0);
  return false;
}

// The value of a one-value container as an integer (FIX32 truncated).
TW_INT32 oneValueInteger(const TW_CAPABILITY* cap) { return ItemAsInteger(GetItemType(cap), GetOneValue(cap)); }

// A SET is only checked, not stored in the parameter block: 0 to 2 (native, file, memory) pass and
// 3 is refused. A container that is neither a single value nor an enumeration is accepted unread.
TW_UINT16 xferMech(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    BuildEnumeration(cap, xferMechTemplate, itemsOf(xferMechItems, 3));
  } else if (isGet(msg)) {
    BuildOneValue(cap, TWTY_INT16, xferMechItems[0]);
  } else {
    TW_UINT32 v;
    if (oneValueOrFirstItem(cap, &v) && v > 2) return badValue();
  }
  return TWRC_SUCCESS;
}

// A single value selects the current pixel type. An enumeration instead replaces the list offered
// by later GETs and leaves paramBlock->pixelType as it was.
TW_UINT16 pixelType(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    BuildEnumeration(cap, pixelTypeTemplate, wordItems(pixelTypeItems, pixelTypeTemplate.numItems));
  } else if (isGet(msg)) {
    BuildOneValue(cap, TWTY_INT16, paramBlock->pixelType);
  } else if (cap->ConType == TWON_ONEVALUE) {
    paramBlock->pixelType = static_cast<TW_UINT16>(GetOneValue(cap));
  } else if (cap->ConType == TWON_ENUMERATION) {
    TW_INT32 items[3];
    const TW_UINT32 n = CopyAppEnumItems(cap, items, 3);
    for (TW_UINT32 i = 0; i < n; ++i) {
      pixelTypeItems[i] = static_cast<TW_UINT16>(items[i]);
      // Sets the depth that goes with each type: black-and-white and gray in that order give the
      // depths 1 and 8, with both counts at 2 and the third places left as they were.
      bitDepthItems[i] = items[i] == TWPT_BW ? 1 : 8;
    }
    pixelTypeItemCount = static_cast<TW_UINT16>(n);
    // Both GETs take this many entries from their arrays, so the two counts have to change
    // together.
    pixelTypeTemplate.numItems = bitDepthTemplate.numItems = n;
  }
  return TWRC_SUCCESS;
}

TW_UINT16 units(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    BuildEnumeration(cap, unitsTemplate, itemsOf(unitsItems, 2));
  } else if (isGet(msg)) {
    BuildOneValue(cap, TWTY_INT16, paramBlock->units);
  } else {
    TW_UINT32 v;
    // Other containers change nothing and still succeed. The stored unit decides how the physical
    // width and height are reported afterwards.
    if (oneValueOrFirstItem(cap, &v)) paramBlock->units = static_cast<TW_UINT16>(v);
  }
  return TWRC_SUCCESS;
}

TW_UINT16 fileFormat(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    BuildEnumeration(cap, fileFormatTemplate, itemsOf(fileFormatItems, 2));
    return TWRC_SUCCESS;
  }
  // MSG_GETCURRENT, MSG_GETDEFAULT and MSG_RESET are all refused here, unlike in most handlers.
  if (msg != MSG_SET) return unsupported();
  TW_UINT32 v;
  if (oneValueOrFirstItem(cap, &v)) {
    paramBlock->imageFileFormat = static_cast<TW_UINT16>(v);
    if (v != TWFF_BMP && v != TWFF_TIFF) return badValue();
  }
  return TWRC_SUCCESS;
}

// Brightness and contrast: enumerations of the engine's value lists.
TW_UINT16 valueList(TW_CAPABILITY* cap, TW_UINT16 msg, EnumTemplate& header, int32_t& value, int16_t* list,
                    uint16_t& count, bool brightness) {
  if (msg == MSG_GET) {
    std::vector<TW_UINT32> items;
    for (uint16_t i = 0; i < count; ++i) {
      if (!brightness && !list) break;
      // Brightness values are computed, not read from the list: index 0 is -100 and index 100 is
      // 0. Contrast values come from the engine's list.
      items.push_back(fix32Item(brightness ? -100 + i : list[i]));
    }
    // The count belongs to the engine and can change, so the template takes it anew at each
    // MSG_GET.
    header.numItems = count;
    BuildEnumeration(cap, header, items);
    return TWRC_SUCCESS;
  }
  if (isGet(msg)) {
    BuildOneValue(cap, TWTY_UINT16, static_cast<TW_UINT32>(value));
    return TWRC_SUCCESS;
  }
  if (cap->ConType == TWON_ONEVALUE) {
    // The value also names the kept index: one past the list is refused.
    const TW_INT32 v = oneValueInteger(cap);
    if (v < 0 || v >= count) return badValue();
    value = static_cast<uint16_t>(v);
    header.currentIndex = static_cast<TW_UINT32>(v);
    return TWRC_SUCCESS;
  }
  if (cap->ConType == TWON_ENUMERATION) {
    // An enumeration is written over the engine's own list, so without a list there is nowhere to
    // put it.
    if (!list) return badValue();
    std::vector<TW_INT32> items(count);
    // The present count is passed as the limit, and the number copied becomes the new count. The
    // list can thus shrink but not grow through a SET.
    const TW_UINT32 n = CopyAppEnumItems(cap, items.data(), count);
    for (TW_UINT32 i = 0; i < n; ++i) list[i] = static_cast<int16_t>(items[i]);
    count = static_cast<uint16_t>(n);
    // The position is the one kept in the template, not the one in the application's container:
    // with index 7 kept, a list of eight items selects list[7], and a shorter one has no such
    // item.
    if (header.currentIndex >= n) return badValue();
    value = list[header.currentIndex];
    return TWRC_SUCCESS;
  }
  return unsupported();
}

TW_UINT16 resolution(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    // The whole list, however long the engine's is.
    std::vector<TW_UINT32> items;
    // Without a list the enumeration is built empty, with a count of 0.
    if (paramBlock->resolutionList)
      items.assign(paramBlock->resolutionList, paramBlock->resolutionList + paramBlock->resolutionCount);
    resolutionTemplate.numItems = static_cast<TW_UINT32>(items.size());
    BuildEnumeration(cap, resolutionTemplate, items);
  } else if (isGet(msg)) {
    BuildOneValue(cap, TWTY_UINT16, paramBlock->resolution);
  } else {
    if (cap->ConType != TWON_ONEVALUE) return unsupported();
    // There is one resolution for both axes, so the last SET of either capability wins. A FIX32 of
    // 150.75 is kept as 150.
    paramBlock->resolution = static_cast<TW_UINT16>(oneValueInteger(cap));
  }
  return TWRC_SUCCESS;
}

// Every kind of GET answers with the full enumeration of 0 to 255, in which each item equals its
// own index. That is why one number can serve as both index and value below.
TW_UINT16 threshold(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (isGet(msg)) {
    std::vector<TW_UINT32> items(256);
    for (int i = 0; i < 256; ++i) items[i] = fix32Item(i);
    BuildEnumeration(cap, thresholdTemplate, items);
    return TWRC_SUCCESS;
  }
  TW_INT32 v;
  // An enumeration is read for its current index alone; its items are not looked at. Index 128
  // means threshold 128.
  if (cap->ConType == TWON_ENUMERATION)
    v = GetEnumCurrentIndex(cap);
  else if (cap->ConType == TWON_ONEVALUE)
    v = oneValueInteger(cap);
  else
    return unsupported();
  // Checked before anything is stored, so a refused value leaves the template and the parameter
  // block unchanged.
  if (v < 0 || v > 255) return badValue();
  thresholdTemplate.currentIndex = static_cast<TW_UINT32>(v);
  paramBlock->threshold = static_cast<TW_UINT32>(v);
  return TWRC_SUCCESS;
}

TW_UINT16 scaling(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (isGet(msg)) {
    std::vector<TW_UINT32> items;
    // The fraction counts in 65536ths: the list starts at 1 + 3200/65536, about 1.0488, and rises
    // by 1/65536 per item.
    for (int i = 0; i < 10; ++i) items.push_back(Fix32Bits(TW_FIX32{1, static_cast<TW_UINT16>(3200 + i)}));
    BuildEnumeration(cap, scalingTemplate, items);
    return TWRC_SUCCESS;
  }
  if (cap->ConType != TWON_ONEVALUE) return unsupported();
  GetOneValue(cap);
  return TWRC_SUCCESS;
}

TW_UINT16 bitDepth(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    BuildEnumeration(cap, bitDepthTemplate, wordItems(bitDepthItems, bitDepthTemplate.numItems));
    return TWRC_SUCCESS;
  }
  if (isGet(msg)) {
    BuildOneValue(cap, TWTY_INT16, paramBlock->bitDepth);
    return TWRC_SUCCESS;
  }
  TW_UINT32 value;
  if (cap->ConType == TWON_ENUMERATION) {
    const TW_UINT32 n = GetEnumCount(cap);
    // An empty list names no depth at all.
    if (n == 0 || n != pixelTypeItemCount) return badValue();
    TW_INT32 items[3];
    const TW_UINT32 copied = CopyAppEnumItems(cap, items, 3);
    for (TW_UINT32 i = 0; i < copied; ++i) bitDepthItems[i] = static_cast<TW_UINT16>(items[i]);
    // The first item becomes the current depth.
    value = static_cast<TW_UINT32>(items[0]);
  } else {
    value = GetOneValue(cap);
  }
  // Looks through all three places, whatever the template's count. This matters for a single
  // value: with the depths 8, 8 and 1, a value of 1 passes and 4 is refused. An enumeration's
  // first item was just stored in the list.
  if (!FindWord(static_cast<TW_UINT16>(value), bitDepthItems, 3)) return badValue();
  paramBlock->bitDepth = static_cast<TW_UINT16>(value);
  return TWRC_SUCCESS;
}

TW_UINT16 bitDepthReduction(TW_CAPABILITY* cap, TW_UINT16 msg) {
  if (msg == MSG_GET) {
    BuildEnumeration(cap, reductionTemplate, {TW_UINT32(reductionItems[0]), TW_UINT32(reductionItems[1])});
    return TWRC_SUCCESS;
  }
  if (isGet(msg)) {
    BuildOneValue(cap, TWTY_UINT16, paramBlock->bitDepthReduction);
    return TWRC_SUCCESS;
  }
  TW_INT32 value;
  if (cap->ConType == TWON_ENUMERATION) {
    // The application's items replace the kept ones, and the template's index then picks the
    // current one. An empty enumeration fails the index test, since even index 0 is not below 0.
    const TW_UINT32 n = CopyAppEnumItems(cap, reductionItems, 2);
    reductionTemplate.numItems = n;
    if (reductionTemplate.currentIndex >= n) return badValue();
    value = reductionItems[reductionTemplate.currentIndex];
  } else {
    value = static_cast<TW_INT32>(GetOneValue(cap));
  }
  if (value != 0 && value != 1) return badValue();
  // The value doubles as the index because the starting list holds threshold (0) at place 0 and
  // halftone (1) at place 1.
  reductionTemplate.currentIndex = static_cast<TW_UINT32>(value);
  paramBlock->bitDepthReduction = static_cast<TW_UINT16>(value);
  return TWRC_SUCCESS;
}

// A read-only boolean or constant: GET answers, SET is not allowed.
TW_UINT16 constant(TW_CAPABILITY* cap, TW_UINT16 msg, TW_UINT16 type, TW_UINT32 value) {
  if (!isGet(msg)) return unsupported();
  BuildOneValue(cap, type, value);
  return TWRC_SUCCESS;
}

// Overrides the flavor just stored for certain applications, known by their product name. One is
// switched from vanilla to chocolate, two others from anything else to vanilla; the rest keep what
// they asked for.
void applyPixelFlavorClientRule(TW_UINT16 value) {
  const char* name = appIdentity.ProductName;
  // Compares only as many characters as the given text has, so a product name with a version after
  // it still matches.
  auto begins = [name](const char* text) { return std::strncmp(name, text, std::strlen(text)) == 0; };
  if (value == TWPF_VANILLA && begins("Delrina WinFax PRO"))
    paramBlock->pixelFlavor = TWPF_CHOCOLATE;
  else if (value != TWPF_VANILLA && (begins("HALO Desktop Imager") || begins("OmniPage")))
    paramBlock->pixelFlavor = TWPF_VANILLA;
}

// Sends each capability to its handler or answers it in place. The parameter block is used without
// a null test here and in the handlers, so the caller must have made that test.
TW_UINT16 dispatchCapability(TW_CAPABILITY* cap, TW_UINT16 msg) {
  TwainParamBlock& b = *paramBlock;
  switch (cap->Cap) {
    case CAP_XFERCOUNT:
      if (isGet(msg)) {
        // In TWAIN a count of -1 stands for as many images as there are.
        BuildOneValue(cap, TWTY_INT16, static_cast<TW_UINT16>(-1));
      } else {
        b.xferCount = static_cast<TW_UINT16>(GetOneValue(cap));
      }
      return TWRC_SUCCESS;
    case ICAP_COMPRESSION:
      if (isGet(msg)) {
        BuildOneValue(cap, TWTY_UINT16, TWCP_NONE);
        return TWRC_SUCCESS;
      }
      // Only 0, no compression, can be set. The cast drops the upper half of the item, which a
      // 16-bit value does not use.
      return static_cast<TW_UINT16>(GetOneValue(cap)) != 0 ? unsupported() : TWRC_SUCCESS;
    case ICAP_PIXELTYPE:
      return pixelType(cap, msg);
    case ICAP_UNITS:
      return units(cap, msg);
    case ICAP_XFERMECH:
      return xferMech(cap, msg);
    case CAP_FEEDERENABLED:
      if (isGet(msg)) {
        BuildOneValue(cap, TWTY_BOOL, b.feederEnabled);
      } else {
        b.feederEnabled = GetOneValue(cap);
      }
      return TWRC_SUCCESS;
    case CAP_FEEDERLOADED:
      return constant(cap, msg, TWTY_BOOL, b.feederLoaded);
    case CAP_AUTOFEED:
      return constant(cap, msg, TWTY_BOOL, b.autoFeed);
    case CAP_INDICATORS:
      // Only MSG_GET and MSG_SET are answered; the other messages are refused.
      if (msg == MSG_GET) {
        BuildOneValue(cap, TWTY_BOOL, b.indicators);
        return TWRC_SUCCESS;
      }
      if (msg != MSG_SET) return unsupported();
      b.indicators = GetOneValue(cap);
      return TWRC_SUCCESS;
    case ICAP_AUTOBRIGHT:
      return constant(cap, msg, TWTY_BOOL, 0);
    case ICAP_BRIGHTNESS:
      return valueList(cap, msg, brightnessTemplate, b.brightness, b.brightnessList, b.brightnessCount, true);
    case ICAP_CONTRAST:
      return valueList(cap, msg, contrastTemplate, b.contrast, b.contrastList, b.contrastCount, false);
    case ICAP_IMAGEFILEFORMAT:
      return fileFormat(cap, msg);
    // The size is worked out in the current unit at each GET, so the answer changes after
    // ICAP_UNITS is set. A SET succeeds and changes nothing.
    case ICAP_PHYSICALWIDTH:
    case ICAP_PHYSICALHEIGHT:
      if (isGet(msg)) {
        TW_FIX32 fix{0, 0};
        if (cap->Cap == ICAP_PHYSICALWIDTH)
          PhysicalWidthInUnits(&fix, b.units);
        else
          PhysicalHeightInUnits(&fix, b.units);
        BuildFix32OneValue(cap, fix);
      }
      return TWRC_SUCCESS;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
      return resolution(cap, msg);
    case ICAP_BITORDER:
      return constant(cap, msg, TWTY_UINT16, TWBO_MSBFIRST);
    case ICAP_PIXELFLAVOR:
      if (isGet(msg)) {
        BuildOneValue(cap, TWTY_UINT16, b.pixelFlavor);
      } else {
        b.pixelFlavor = static_cast<TW_UINT16>(GetOneValue(cap));
        // Must come after the store, because the rule may replace the value just written.
        applyPixelFlavorClientRule(b.pixelFlavor);
      }
      return TWRC_SUCCESS;
    case ICAP_PLANARCHUNKY:
      if (isGet(msg)) {
        BuildOneValue(cap, TWTY_UINT16, TWPC_CHUNKY);
        return TWRC_SUCCESS;
      }
      // Chunky, which is 0, is the only layout accepted.
      return static_cast<TW_UINT16>(GetOneValue(cap)) != 0 ? badValue() : TWRC_SUCCESS;
    case ICAP_ROTATION:
      return constant(cap, msg, TWTY_UINT16, 0);
    case ICAP_THRESHOLD:
      return threshold(cap, msg);
    case ICAP_XSCALING:
    case ICAP_YSCALING:
      return scaling(cap, msg);
    case ICAP_BITDEPTH:
      return bitDepth(cap, msg);
    case ICAP_BITDEPTHREDUCTION:
      return bitDepthReduction(cap, msg);
    default:
      return unsupported();
  }
}

}  // namespace

// Frames each negotiation: the message is checked, the engine's parameters are fetched, the
// capability is dispatched, and a change is passed back to the engine.
TW_UINT16 HandleCapability(DsEntryArgs* args) {
  const TW_UINT16 msg = args->message;
  if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_SET && msg != MSG_RESET)
    return fail(TWCC_BADPROTOCOL);
  auto* cap = requiredData<TW_CAPABILITY>(args);
  // Comes before the dispatch because the handlers read and write through paramBlock directly. If
  // the call fails or there is no block, no handler runs.
  if (CallGetParameter() != 0 || !paramBlock) return TWRC_FAILURE;
  const TW_UINT16 result = dispatchCapability(cap, msg);
  if (result != TWRC_SUCCESS) return result;
  // Reached only when the handler succeeded, so a refused SET is not passed on. The result of this
  // call becomes the application's answer.
  if (msg == MSG_SET || msg == MSG_RESET) return CallSetParameter(cap->Cap);
  return TWRC_SUCCESS;
}
