// TWAIN 1.5 declarations used by the package: the source manager, the data
// source and the applications that talk to them. Values are the protocol's;
// the records use the protocol's 2-byte packing of its Windows header, and
// handles and pointers are pointer-sized.
#pragma once
#include <cstddef>
#include <cstdint>

#include "RecordLayout.h"

#if defined(_WIN64)
#define TW_CALLINGSTYLE
#else
// 32-bit entries clean up their own arguments, so a pointer declared without this would unbalance
// the stack at each call. 64-bit Windows has a single convention, and the macro stays empty there.
#define TW_CALLINGSTYLE __stdcall
#endif

// Holds 32 characters, a terminator and one more byte. The even size means the fields after a
// string need no padding under 2-byte packing: in TW_IDENTITY the three names sit at 54, 88 and
// 122, exactly 34 apart.
typedef char TW_STR32[34];
typedef char TW_STR64[66];
typedef char TW_STR128[130];
// Unlike the three above, this one has no extra byte: 255 characters and the terminator make 256.
typedef char TW_STR255[256];

typedef int8_t TW_INT8;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
// Two bytes wide, not the four of the Windows BOOL. Using BOOL in a record would shift the fields
// behind it.
typedef uint16_t TW_BOOL;
// This type and TW_MEMREF are the reason some records below are checked with two sizes: each grows
// from 4 to 8 bytes in the 64-bit build.
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;

// Data groups (a bit set, SupportedGroups holds several).
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;
constexpr TW_UINT32 DG_AUDIO = 0x0004;

// Data argument types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_XFERGROUP = 0x000a;
// Codes from here up are left to individual sources, so a custom type means something only
// together with the source that defines it.
constexpr TW_UINT16 DAT_CUSTOMBASE = 0x8000;
// The types from here down go with DG_IMAGE, the ones before DAT_CUSTOMBASE with DG_CONTROL. The
// same number sent under the wrong group is a different, invalid operation.
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
constexpr TW_UINT16 DAT_CIECOLOR = 0x0106;
constexpr TW_UINT16 DAT_GRAYRESPONSE = 0x0107;
constexpr TW_UINT16 DAT_RGBRESPONSE = 0x0108;
constexpr TW_UINT16 DAT_JPEGCOMPRESSION = 0x0109;
constexpr TW_UINT16 DAT_PALETTE8 = 0x010a;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
// This and the next two travel from the source to the application, the reverse of the other
// messages. On Windows the application finds them in TW_EVENT.TWMessage after MSG_PROCESSEVENT.
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
// Ends one transfer, cancelled ones included, and brings back a TW_PENDINGXFERS that says whether
// another image waits.
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
// Carries no reason by itself: the caller asks for it with DAT_STATUS and MSG_GET, which fills a
// TW_STATUS. Success is 0, so a return code must be compared and not tested as a boolean.
constexpr TW_UINT16 TWRC_FAILURE = 1;
// Partly successful: a value may have been accepted in altered form, so the caller has to read it
// back before relying on it.
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
// Answer to MSG_PROCESSEVENT: the message belonged to the source, and the application must not
// dispatch it again. With TWRC_NOTDSEVENT the application handles the message as usual.
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
// Marks the end of an image. In a memory transfer the earlier strips return TWRC_SUCCESS and only
// the last one returns this, so a loop that stops at the first success loses the rest.
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Condition codes. Protocol 1.5 reports an unsupported capability as
// TWCC_BADCAP (6); it has no separate "unsupported" code.
constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 4;
constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
constexpr TW_UINT16 TWCC_BADCAP = 6;
constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
constexpr TW_UINT16 TWCC_BADVALUE = 10;
constexpr TW_UINT16 TWCC_SEQERROR = 11;
constexpr TW_UINT16 TWCC_BADDEST = 12;

// Capabilities.
constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
constexpr TW_UINT16 ICAP_COMPRESSION = 0x0100;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
constexpr TW_UINT16 ICAP_UNITS = 0x0102;
constexpr TW_UINT16 ICAP_XFERMECH = 0x0103;
constexpr TW_UINT16 CAP_AUTHOR = 0x1000;
constexpr TW_UINT16 CAP_CAPTION = 0x1001;
constexpr TW_UINT16 CAP_FEEDERENABLED = 0x1002;
constexpr TW_UINT16 CAP_FEEDERLOADED = 0x1003;
constexpr TW_UINT16 CAP_TIMEDATE = 0x1004;
constexpr TW_UINT16 CAP_SUPPORTEDCAPS = 0x1005;
constexpr TW_UINT16 CAP_EXTENDEDCAPS = 0x1006;
constexpr TW_UINT16 CAP_AUTOFEED = 0x1007;
constexpr TW_UINT16 CAP_CLEARPAGE = 0x1008;
constexpr TW_UINT16 CAP_FEEDPAGE = 0x1009;
constexpr TW_UINT16 CAP_REWINDPAGE = 0x100a;
constexpr TW_UINT16 CAP_INDICATORS = 0x100b;
constexpr TW_UINT16 CAP_SUPPORTEDCAPSEXT = 0x100c;
constexpr TW_UINT16 CAP_PAPERDETECTABLE = 0x100d;
constexpr TW_UINT16 CAP_UICONTROLLABLE = 0x100e;
constexpr TW_UINT16 ICAP_AUTOBRIGHT = 0x1100;
constexpr TW_UINT16 ICAP_BRIGHTNESS = 0x1101;
constexpr TW_UINT16 ICAP_CONTRAST = 0x1103;
constexpr TW_UINT16 ICAP_CUSTHALFTONE = 0x1104;
constexpr TW_UINT16 ICAP_EXPOSURETIME = 0x1105;
constexpr TW_UINT16 ICAP_FILTER = 0x1106;
constexpr TW_UINT16 ICAP_FLASHUSED = 0x1107;
constexpr TW_UINT16 ICAP_GAMMA = 0x1108;
constexpr TW_UINT16 ICAP_HALFTONES = 0x1109;
constexpr TW_UINT16 ICAP_HIGHLIGHT = 0x110a;
constexpr TW_UINT16 ICAP_IMAGEFILEFORMAT = 0x110c;
constexpr TW_UINT16 ICAP_LAMPSTATE = 0x110d;
constexpr TW_UINT16 ICAP_LIGHTSOURCE = 0x110e;
constexpr TW_UINT16 ICAP_ORIENTATION = 0x1110;
constexpr TW_UINT16 ICAP_PHYSICALWIDTH = 0x1111;
constexpr TW_UINT16 ICAP_PHYSICALHEIGHT = 0x1112;
constexpr TW_UINT16 ICAP_SHADOW = 0x1113;
constexpr TW_UINT16 ICAP_FRAMES = 0x1114;
constexpr TW_UINT16 ICAP_XNATIVERESOLUTION = 0x1116;
constexpr TW_UINT16 ICAP_YNATIVERESOLUTION = 0x1117;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;
constexpr TW_UINT16 ICAP_MAXFRAMES = 0x111a;
constexpr TW_UINT16 ICAP_TILES = 0x111b;
constexpr TW_UINT16 ICAP_BITORDER = 0x111c;
constexpr TW_UINT16 ICAP_CCITTKFACTOR = 0x111d;
constexpr TW_UINT16 ICAP_LIGHTPATH = 0x111e;
constexpr TW_UINT16 ICAP_PIXELFLAVOR = 0x111f;
constexpr TW_UINT16 ICAP_PLANARCHUNKY = 0x1120;
constexpr TW_UINT16 ICAP_ROTATION = 0x1121;
constexpr TW_UINT16 ICAP_SUPPORTEDSIZES = 0x1122;
constexpr TW_UINT16 ICAP_THRESHOLD = 0x1123;
constexpr TW_UINT16 ICAP_XSCALING = 0x1124;
constexpr TW_UINT16 ICAP_YSCALING = 0x1125;
constexpr TW_UINT16 ICAP_BITORDERCODES = 0x1126;
constexpr TW_UINT16 ICAP_PIXELFLAVORCODES = 0x1127;
constexpr TW_UINT16 ICAP_JPEGPIXELTYPE = 0x1128;
constexpr TW_UINT16 ICAP_TIMEFILL = 0x112a;
constexpr TW_UINT16 ICAP_BITDEPTH = 0x112b;
constexpr TW_UINT16 ICAP_BITDEPTHREDUCTION = 0x112c;

// Item types of the containers.
constexpr TW_UINT16 TWTY_INT8 = 0x0000;
// The type fixes how wide each container item is, so a reader must check ItemType before stepping
// through a list: two bytes here, four for TWTY_FIX32, 34 for TWTY_STR32.
constexpr TW_UINT16 TWTY_INT16 = 0x0001;
constexpr TW_UINT16 TWTY_INT32 = 0x0002;
constexpr TW_UINT16 TWTY_UINT8 = 0x0003;
constexpr TW_UINT16 TWTY_UINT16 = 0x0004;
constexpr TW_UINT16 TWTY_UINT32 = 0x0005;
constexpr TW_UINT16 TWTY_BOOL = 0x0006;
constexpr TW_UINT16 TWTY_FIX32 = 0x0007;
constexpr TW_UINT16 TWTY_FRAME = 0x0008;
constexpr TW_UINT16 TWTY_STR32 = 0x0009;
constexpr TW_UINT16 TWTY_STR64 = 0x000a;
constexpr TW_UINT16 TWTY_STR128 = 0x000b;
constexpr TW_UINT16 TWTY_STR255 = 0x000c;

// Container types.
constexpr TW_UINT16 TWON_ARRAY = 3;
constexpr TW_UINT16 TWON_ENUMERATION = 4;
constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_RANGE = 6;
// Lets an application leave the container type open in a get request. All bits set cannot be
// mistaken for one of the types 3 to 6.
constexpr TW_UINT16 TWON_DONTCARE16 = 0xffff;
constexpr TW_UINT32 TWON_DONTCARE32 = 0xffffffff;

// ICAP_XFERMECH values.
constexpr TW_UINT16 TWSX_NATIVE = 0;
constexpr TW_UINT16 TWSX_FILE = 1;
constexpr TW_UINT16 TWSX_MEMORY = 2;

// ICAP_IMAGEFILEFORMAT values.
constexpr TW_UINT16 TWFF_TIFF = 0;
constexpr TW_UINT16 TWFF_PICT = 1;
constexpr TW_UINT16 TWFF_BMP = 2;
constexpr TW_UINT16 TWFF_XBM = 3;
constexpr TW_UINT16 TWFF_JFIF = 4;

// ICAP_PIXELTYPE values.
constexpr TW_UINT16 TWPT_BW = 0;
constexpr TW_UINT16 TWPT_GRAY = 1;
// These are protocol numbers, not the PIXEL_TYPE values of ScanValues.h: RGB is 2 here and 14
// there, while 1 means grey here and any one-channel pixel there. Values have to be translated
// between the two.
constexpr TW_UINT16 TWPT_RGB = 2;
constexpr TW_UINT16 TWPT_PALETTE = 3;
constexpr TW_UINT16 TWPT_CMY = 4;
constexpr TW_UINT16 TWPT_CMYK = 5;
constexpr TW_UINT16 TWPT_YUV = 6;
constexpr TW_UINT16 TWPT_YUVK = 7;
constexpr TW_UINT16 TWPT_CIEXYZ = 8;

// ICAP_UNITS values.
constexpr TW_UINT16 TWUN_INCHES = 0;
constexpr TW_UINT16 TWUN_CENTIMETERS = 1;
constexpr TW_UINT16 TWUN_PICAS = 2;
constexpr TW_UINT16 TWUN_POINTS = 3;
constexpr TW_UINT16 TWUN_TWIPS = 4;
constexpr TW_UINT16 TWUN_PIXELS = 5;

// ICAP_PIXELFLAVOR: chocolate means a zero sample is the darkest.
constexpr TW_UINT16 TWPF_CHOCOLATE = 0;
// A zero sample is the lightest. Inverting the bits turns one flavour into the other: an 8-bit 0
// becomes 255.
constexpr TW_UINT16 TWPF_VANILLA = 1;
// Chunky keeps the samples of a pixel together (RGBRGB), planar stores one whole plane after
// another.
constexpr TW_UINT16 TWPC_CHUNKY = 0;
constexpr TW_UINT16 TWPC_PLANAR = 1;
constexpr TW_UINT16 TWBO_LSBFIRST = 0;
// The leftmost pixel of a 1-bit row is in bit 7 of the first byte, the order Windows DIBs use as
// well. With TWBO_LSBFIRST it is in bit 0.
constexpr TW_UINT16 TWBO_MSBFIRST = 1;
constexpr TW_UINT16 TWCP_NONE = 0;
constexpr TW_UINT16 TWBR_THRESHOLD = 0;
constexpr TW_UINT16 TWBR_HALFTONE = 1;

// TW_MEMORY.Flags.
constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
constexpr TW_UINT32 TWMF_DSMOWNS = 0x0002;
constexpr TW_UINT32 TWMF_DSOWNS = 0x0004;
// One ownership flag is combined with either this or TWMF_HANDLE. A pointer to memory of the
// application gives 0x0001 | 0x0008 = 0x0009; a handle has to be locked before its memory is used.
constexpr TW_UINT32 TWMF_POINTER = 0x0008;
constexpr TW_UINT32 TWMF_HANDLE = 0x0010;

// Language and country of TW_VERSION (only those the package uses).
constexpr TW_UINT16 TWLG_USA = 13;
constexpr TW_UINT16 TWCY_USA = 1;

#pragma pack(push, 2)

// The value is Whole + Frac / 65536. Frac is unsigned and always adds, so negative numbers round
// Whole down: 8.5 is {8, 32768}, but -1.25 is {-2, 49152}.
struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};
KEST_LAYOUT(TW_FIX32, 4, 4);

struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
};
KEST_LAYOUT(TW_VERSION, 42, 42);

// The 42 bytes of Version put ProtocolMajor at 46 and SupportedGroups at 50. That is no multiple
// of 4, so default alignment would move the field and every name after it.
struct TW_IDENTITY {
  // Assigned by the source manager, and it identifies the party for the session. An application
  // keeps the record it was given rather than building a new one from the names.
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
};
KEST_LAYOUT(TW_IDENTITY, 156, 156);
KEST_OFFSET(TW_IDENTITY, Version, 4, 4);
KEST_OFFSET(TW_IDENTITY, ProtocolMajor, 46, 46);
KEST_OFFSET(TW_IDENTITY, SupportedGroups, 50, 50);
KEST_OFFSET(TW_IDENTITY, Manufacturer, 54, 54);
KEST_OFFSET(TW_IDENTITY, ProductFamily, 88, 88);
KEST_OFFSET(TW_IDENTITY, ProductName, 122, 122);

struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
};
KEST_LAYOUT(TW_USERINTERFACE, 8, 12);
KEST_OFFSET(TW_USERINTERFACE, hParent, 4, 4);

struct TW_CAPABILITY {
  TW_UINT16 Cap;
  // Tells which of the container records below lies in hContainer, so it must be read before the
  // memory is interpreted.
  TW_UINT16 ConType;
  // A global memory handle, to be locked before use. For a get the source allocates it and the
  // application frees it; for a set the application does both.
  TW_HANDLE hContainer;
};
KEST_LAYOUT(TW_CAPABILITY, 8, 12);
KEST_OFFSET(TW_CAPABILITY, hContainer, 4, 4);

struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;  // a shorter item sits in the low bytes
};
KEST_LAYOUT(TW_ONEVALUE, 6, 6);
KEST_OFFSET(TW_ONEVALUE, Item, 2, 2);

// Followed by NumItems items of ItemType; sizeof includes one item byte and
// the padding after it, so containers are sized from offsetof(ItemList).
struct TW_ENUMERATION {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  // Both indexes count from zero into ItemList and are not values: in a list of 75, 150 and 300 a
  // CurrentIndex of 2 means 300.
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  // Items follow without gaps, each as wide as ItemType says. Three 16-bit items take 14 + 3 * 2 =
  // 20 bytes, whereas sizeof is already 16 with a single item byte.
  TW_UINT8 ItemList[1];
};
KEST_OFFSET(TW_ENUMERATION, NumItems, 2, 2);
KEST_OFFSET(TW_ENUMERATION, CurrentIndex, 6, 6);
KEST_OFFSET(TW_ENUMERATION, DefaultIndex, 10, 10);
KEST_OFFSET(TW_ENUMERATION, ItemList, 14, 14);

struct TW_ARRAY {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8 ItemList[1];
};
KEST_OFFSET(TW_ARRAY, ItemList, 6, 6);

struct TW_RANGE {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  // The default comes before the current value here, the opposite of the order in TW_ENUMERATION.
  // Each value fills 32 bits whatever ItemType is, and a TW_FIX32 is stored by its bits.
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
};
KEST_LAYOUT(TW_RANGE, 22, 22);
KEST_OFFSET(TW_RANGE, CurrentValue, 18, 18);

struct TW_FRAME {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
};
KEST_LAYOUT(TW_FRAME, 16, 16);

struct TW_IMAGELAYOUT {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
};
KEST_LAYOUT(TW_IMAGELAYOUT, 28, 28);
KEST_OFFSET(TW_IMAGELAYOUT, DocumentNumber, 16, 16);

struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  // May be -1 when the source cannot know the height before the scan ends.
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  // One entry for each sample, of which only the first SamplesPerPixel count. 24-bit colour has
  // three entries of 8 and a BitsPerPixel of 24.
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};
KEST_LAYOUT(TW_IMAGEINFO, 42, 42);
KEST_OFFSET(TW_IMAGEINFO, ImageWidth, 8, 8);
KEST_OFFSET(TW_IMAGEINFO, SamplesPerPixel, 16, 16);
KEST_OFFSET(TW_IMAGEINFO, BitsPerPixel, 34, 34);
KEST_OFFSET(TW_IMAGEINFO, PixelType, 38, 38);

// The application allocates the strip buffer, and its size must lie between the minimum and the
// maximum.
struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
};
KEST_LAYOUT(TW_SETUPMEMXFER, 12, 12);

struct TW_SETUPFILEXFER {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16 VRefNum;
};
KEST_LAYOUT(TW_SETUPFILEXFER, 260, 260);
KEST_OFFSET(TW_SETUPFILEXFER, Format, 256, 256);

struct TW_MEMORY {
  // Decides whether TheMem is a pointer or a handle and who frees it; TheMem cannot be used before
  // this is checked.
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
};
KEST_LAYOUT(TW_MEMORY, 12, 16);
KEST_OFFSET(TW_MEMORY, TheMem, 8, 8);

struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  // Columns and Rows describe this strip alone, and the offsets place it in the image. BytesPerRow
  // includes padding, so rows are stepped by it and not by Columns.
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
};
KEST_LAYOUT(TW_IMAGEMEMXFER, 38, 42);
KEST_OFFSET(TW_IMAGEMEMXFER, BytesWritten, 22, 22);
KEST_OFFSET(TW_IMAGEMEMXFER, Memory, 26, 26);

struct TW_PENDINGXFERS {
  // Zero ends the transfer loop. A source that does not know how many images follow gives -1, read
  // here as 65535, so the value is no reliable total.
  TW_UINT16 Count;
  TW_UINT32 Reserved;
};
KEST_LAYOUT(TW_PENDINGXFERS, 6, 6);

struct TW_EVENT {
  TW_MEMREF pEvent;  // the application's MSG
  // Written by the source, MSG_NULL when it has nothing to report. The pointer before it moves
  // this field from offset 4 to 8 in the 64-bit build.
  TW_UINT16 TWMessage;
};
KEST_LAYOUT(TW_EVENT, 6, 10);
KEST_OFFSET(TW_EVENT, TWMessage, 4, 8);

struct TW_STATUS {
  // Describes the latest failure, and reading it resets it, so it is fetched once, right after
  // TWRC_FAILURE.
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
};
KEST_LAYOUT(TW_STATUS, 4, 4);

#pragma pack(pop)

typedef TW_IDENTITY* pTW_IDENTITY;

// The source manager's entry: export 1 of TWAIN_32.dll, also by name.
typedef TW_UINT16(TW_CALLINGSTYLE* DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest,
                                                 TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                                 TW_MEMREF pData);

// A data source's entry: export "DS_Entry" of its .ds library.
typedef TW_UINT16(TW_CALLINGSTYLE* DSENTRYPROC)(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                                                TW_UINT16 MSG, TW_MEMREF pData);


// The source manager's export, for code that links against TWAIN_32.dll.
extern "C" TW_UINT16 TW_CALLINGSTYLE DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest,
                                               TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                               TW_MEMREF pData);
