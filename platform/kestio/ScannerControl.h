// The control side of the emulated scanner: what a person does to the
// machine (load paper, press a key, pull the cable) and what a test needs
// to look inside it. Exported by the device module (kestio.dll, also
// installed as KESTIO.VXD and Feedwake.vxd); every call acts on the same
// device as the driver's requests (the instance named by KEST_DEVICE).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "RecordLayout.h"

#define KEST_FAULT_BANK(n) (1u << (n))  // line-buffer RAM bank n (register 3 bits 6-7) corrupts bytes
#define KEST_FAULT_MOVE_STUCK 0x10u     // register 68 bit 2 never reads 1
#define KEST_FAULT_NO_LINE_DATA 0x20u   // register 75 bit 0 never reads 0

enum KestLogKind {
  KEST_LOG_REGISTER_WRITE = 1,  // reg, value = the byte
  KEST_LOG_BLOCK_WRITE = 2,     // reg, value = block length, data = its bytes
  KEST_LOG_LINK = 3,            // value = linked
  KEST_LOG_BLOCK_READ = 4,      // reg, value = bytes transferred, no data
};

#pragma pack(push, 1)
struct KestLogEntry {
  DWORD sequence;  // 1 for the first entry after a clear; a gap means older entries were dropped
  WORD kind;
  WORD reg;
  DWORD value;
};
#pragma pack(pop)
KEST_LAYOUT(KestLogEntry, 12, 12);

#ifdef __cplusplus
extern "C" {
#endif

// Puts a sheet at the back of the feeder. The image (PNG, BMP, TIFF, JPEG)
// is decoded here and scaled to 300 dpi. dpi 0: the resolution the file
// states; a file that states none (or the decoders' stand-in 72 or 96)
// is taken to be 8.5 in wide. Wider than 8.5 in is cut at the right edge;
// narrower lies against the left edge of the path. At most 36 in long.
BOOL WINAPI KestLoadSheetFile(const char* imagePath, int dpi);
// The same from pixels: rows top-down, R G B, no padding; dpi 0 means 300.
BOOL WINAPI KestLoadSheetPixels(const uint8_t* rgb, int width, int height, int dpi);
void WINAPI KestEmptyFeeder(void);
int WINAPI KestSheetCount(void);

void WINAPI KestSetAttached(BOOL attached);
BOOL WINAPI KestIsAttached(void);
// For tests: the cable comes off by itself as the sensor produces the
// lines-th line of a scan from now (0: never). Gives the lines produced
// since the previous call; each call starts the count afresh.
DWORD WINAPI KestDetachAfterLines(DWORD lines);
// For tests: the register reads served since the previous call (each call
// starts the count afresh); how often a waiting driver looks.
DWORD WINAPI KestRegisterReads(void);
void WINAPI KestPressKey(int key);  // 1 or 2; latched in register 72 until read
void WINAPI KestSetFaults(DWORD faults);
DWORD WINAPI KestGetFaults(void);
// Power cycle: registers and tables to power-up values, feeder empty, log
// cleared, faults off, attached.
void WINAPI KestReset(void);
// A register's value without the side effects of a read.
BYTE WINAPI KestPeekRegister(DWORD reg);

void WINAPI KestClearLog(void);
DWORD WINAPI KestLogCount(void);
// index 0 is the oldest entry kept; data receives up to dataCapacity of a
// block write's bytes.
BOOL WINAPI KestGetLogEntry(DWORD index, KestLogEntry* entry, void* data, DWORD dataCapacity);

// What a block read of port 138 would give, without the request path.
DWORD WINAPI KestDirectRead(void* buffer, DWORD bytes);

// Why the last failing call of this thread failed.
const char* WINAPI KestLastError(void);

#ifdef __cplusplus
}
#endif
