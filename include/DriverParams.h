// The driver parameter records: one per driver command, owned by the engine,
// completed by the driver library. Packed, little-endian, 16-bit words with a
// few 32-bit values; address fields are pointer-sized.
#pragma once
#include <cstdint>
#include <windows.h>
#include "RecordLayout.h"
#include "ScanValues.h"

// Goes into the command word of a record and must match the record's type, because the driver
// receives only a pointer to the common start.
enum DriverCommand : uint16_t {
  DRV_INIT = 0,
  DRV_CAPABILITIES = 1,
  DRV_SCAN = 3,
  DRV_READ = 4,
  DRV_END_SCAN = 5,
};

// Status words the driver writes on success; negative values are errors.
enum DriverStatus : int16_t {
  // Being negative, the preset reads as an error, so a call that returns without writing a status
  // is not mistaken for success.
  DRV_STATUS_PRESET = -1,  // 0xFFFF, set by the caller before every call
  // 0, 1 and 3 equal the numbers of their commands, but 4 and 5 tell whether lines remain or the
  // page is done, so a status is not simply an echo of the command.
  DRV_STATUS_INITIALISED = 0,
  DRV_STATUS_CAPABILITIES = 1,
  DRV_STATUS_SCAN_READY = 3,
  DRV_STATUS_LINES_REMAIN = 4,
  DRV_STATUS_PAGE_DONE = 5,
};

// Device flags of the init record.
enum : uint16_t {
  // Single bits that combine: 0xC0 is a feeder with a sheet loaded. Test them with a mask, not by
  // equality.
  DEVICE_FLAG_TRANSPARENCY = 0x20,
  DEVICE_FLAG_FEEDER = 0x40,
  DEVICE_FLAG_SHEET_LOADED = 0x80,
};

#pragma pack(push, 1)

// The common start of every record.
struct DriverParams {
  // These two words open every record in the same order, which lets a pointer to any of them be
  // passed as DriverParams*. A new record must begin with them too.
  uint16_t command;
  int16_t status;
};
// The two sizes are for four-byte and eight-byte pointers; they are equal when a record holds no
// pointer.
KEST_LAYOUT(DriverParams, 4, 4);

struct DriverInitParams {
  uint16_t command;
  int16_t status;
  uint16_t reserved4[2];
  uint32_t initValue;
  uint16_t reserved12;
  uint16_t reserved14;
  uint16_t readyFlag;
  uint16_t deviceType;
  uint16_t deviceFlags;
  uint16_t requestedFlags;
  uint16_t reserved24[5];
  // Sits at offset 34, which is not a multiple of four. Without the packing it would move to 36
  // and shift all that follows.
  uint32_t warmUpPending;
  uint32_t warmUpStartTick;
  uint16_t sensorVariant;
};
KEST_LAYOUT(DriverInitParams, 44, 44);
KEST_OFFSET(DriverInitParams, initValue, 8, 8);
KEST_OFFSET(DriverInitParams, readyFlag, 16, 16);
KEST_OFFSET(DriverInitParams, deviceType, 18, 18);
KEST_OFFSET(DriverInitParams, deviceFlags, 20, 20);
KEST_OFFSET(DriverInitParams, requestedFlags, 22, 22);
KEST_OFFSET(DriverInitParams, warmUpPending, 34, 34);
KEST_OFFSET(DriverInitParams, warmUpStartTick, 38, 38);
KEST_OFFSET(DriverInitParams, sensorVariant, 42, 42);

struct DriverCapabParams {
  uint16_t command;
  int16_t status;
  uint16_t reserved4[2];
  uint16_t contrastCount;
  uint16_t brightnessCount;
  uint16_t word12;
  uint16_t resolutionCount;
  uint16_t word16;
  uint16_t word18;
  uint16_t word20;
  // Four pointers in a row make the first difference between the builds: maxResolution lies at 38
  // with four-byte pointers and at 54 with eight-byte ones. Numbers in names such as word40 are
  // the offsets of the four-byte layout.
  int16_t* contrastList;
  int16_t* brightnessList;
  int16_t* spareList;
  uint16_t* resolutionList;
  uint16_t maxResolution;
  uint16_t word40;
  uint16_t word42;
  uint16_t word44;
  uint16_t word46;
  uint8_t* buffer32;
  uint16_t word52;
  uint16_t word54;
  uint16_t unitsPerInch;
  uint16_t maxLength;
  uint16_t maxWidth;
  uint16_t reserved62[5];
  uint16_t transparencyMaxWidth;
  uint16_t transparencyMaxLength;
  uint16_t reflectiveMaxWidth;
  uint16_t reflectiveMaxLength;
};
// Five pointers, each four bytes longer, account for the step from 80 to 100.
KEST_LAYOUT(DriverCapabParams, 80, 100);
KEST_OFFSET(DriverCapabParams, contrastCount, 8, 8);
KEST_OFFSET(DriverCapabParams, resolutionCount, 14, 14);
KEST_OFFSET(DriverCapabParams, word18, 18, 18);
KEST_OFFSET(DriverCapabParams, contrastList, 22, 22);
KEST_OFFSET(DriverCapabParams, resolutionList, 34, 46);
KEST_OFFSET(DriverCapabParams, maxResolution, 38, 54);
KEST_OFFSET(DriverCapabParams, buffer32, 48, 64);
KEST_OFFSET(DriverCapabParams, unitsPerInch, 56, 76);
KEST_OFFSET(DriverCapabParams, maxLength, 58, 78);
KEST_OFFSET(DriverCapabParams, maxWidth, 60, 80);
KEST_OFFSET(DriverCapabParams, transparencyMaxWidth, 72, 92);
KEST_OFFSET(DriverCapabParams, reflectiveMaxLength, 78, 98);

// The scan record; the engine also issues its commands 6 and 7 through it.
struct DriverScanParams {
  uint16_t command;
  int16_t status;
  uint16_t reserved4[2];
  uint16_t pixelsPerLine;
  uint16_t lineCount;
  uint16_t reserved12[3];
  int16_t brightness[3];
  uint16_t reserved24[3];
  uint16_t pixelType;
  uint16_t material;
  uint16_t bitsPerSample;
  uint16_t reserved36[5];
  uint16_t resolution;
  uint16_t areaLeft;
  uint16_t areaTop;
  uint16_t areaRight;
  uint16_t areaBottom;
  uint16_t reserved56[4];
  uint16_t word64;
  uint16_t reserved66[4];
  uint16_t word74;
  uint16_t reserved76[2];
};
// No field depends on pointer size, so the offsets hold for both builds.
KEST_LAYOUT(DriverScanParams, 80, 80);
KEST_OFFSET(DriverScanParams, pixelsPerLine, 8, 8);
KEST_OFFSET(DriverScanParams, lineCount, 10, 10);
KEST_OFFSET(DriverScanParams, brightness, 18, 18);
KEST_OFFSET(DriverScanParams, pixelType, 30, 30);
KEST_OFFSET(DriverScanParams, material, 32, 32);
KEST_OFFSET(DriverScanParams, bitsPerSample, 34, 34);
KEST_OFFSET(DriverScanParams, resolution, 46, 46);
KEST_OFFSET(DriverScanParams, areaLeft, 48, 48);
KEST_OFFSET(DriverScanParams, areaBottom, 54, 54);
KEST_OFFSET(DriverScanParams, word64, 64, 64);
KEST_OFFSET(DriverScanParams, word74, 74, 74);

// Since buffer moves on as lines arrive, a caller that needs the start of its block must keep that
// address elsewhere.
struct DriverReadParams {
  uint16_t command;
  int16_t status;
  uint16_t reserved4[2];
  uint8_t* buffer;  // where the next line goes; the driver advances it
  uint16_t linesRequested;
  uint16_t linesDelivered;
  uint16_t linesRemaining;
};
// 8 bytes of words, the pointer and three more words: 8 + 4 + 6 = 18, or 8 + 8 + 6 = 22.
KEST_LAYOUT(DriverReadParams, 18, 22);
KEST_OFFSET(DriverReadParams, buffer, 8, 8);
KEST_OFFSET(DriverReadParams, linesRequested, 12, 16);
KEST_OFFSET(DriverReadParams, linesRemaining, 16, 20);

struct DriverEndScanParams {
  uint16_t command;
  int16_t status;
};
KEST_LAYOUT(DriverEndScanParams, 4, 4);

#pragma pack(pop)

// The five exports of the driver library (standard calling convention).
extern "C" {
// One signature serves all the exports, so the compiler cannot catch a record of the wrong type;
// the caller has to pair record and command correctly.
typedef LONG(WINAPI* TarvDrvProc)(DriverParams* params);
}
