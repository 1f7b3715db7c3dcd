// Scan control: the current job's settings become a driver scan, the
// result geometry and the transfer buffers are prepared, blocks of lines
// are read, and a feeder is polled for its next sheet.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ScanSettings.h"
#include "TransferState.h"

enum ScanMode : int { SCAN_NO_UI = 0, SCAN_FINAL = 1, SCAN_PRESCAN = 2 };
enum : int { READ_BLOCK_OK = 1, READ_BLOCK_STOP = 2 };

enum : uint32_t { SCAN_BUFFER_BYTES = 0xF0000 };

extern uint16_t requestedResolution;
extern BOOL scanOpen;
extern uint16_t nextSheetReady;
// Counts the pages prepared (scans and prescans): a transfer that sees it
// change knows that another scan took its place.
extern uint32_t pagesPrepared;
// Bytes of one driver line in the scan buffer.
extern uint32_t scanLineLength;

// What the scan road delivers for a job: packed 1-bit lines in one channel
// for a bilevel job, else 8 bits a sample in three channels (pixel type 14)
// or one. The driver delivers 8-bit lines alone, so a job of any other
// depth (read from a damaged or foreign job file, or asking 9 bits and
// more) is scanned in this nearest form, and every transfer and the image
// information describe it.
struct DeliveredFormat {
  uint16_t pixelType;
  uint16_t bitsPerSample;
};
DeliveredFormat DeliveredFormatOf(const ScanSettings& settings);

int InitScanner(HWND window, BOOL showErrors);
// Initialises the scanner (quiet) until it succeeds or waitMs have passed,
// dispatching queued messages between the tries; a scanner that stopped
// answering has had the driver's whole wait already and is not tried again.
int WaitScannerInit(HWND window, DWORD waitMs);
int QueryCapabilities(HWND window, BOOL showErrors);
int IssueDriverScan();
int StartDriverScan(HWND window);
int PrepareScan(HWND window, int mode);
int StartScan(HWND window, int mode);
void PrepareTransferGeometry();
int AllocScanBuffer(HWND window, TransferState& state);
// lines: the image's lines when they come from memory, else ignored.
int PrepareImageBuffers(HWND window, TransferState& state, uint32_t lines);
int ReadScanBlock(HWND window, TransferState& state);
int WaitScannerReady(HWND window);
int IsNextSheetPending();
void EndScanCleanup();
// Sends the end-scan command and forgets the open scan.
void EndDriverScan();
void SetFullScanArea(uint16_t* left, uint16_t* top, uint16_t* right, uint16_t* bottom);
uint16_t SnapResolution(uint16_t dpi);
int GetToneLevels();
int GetToneEntrySize();
// Red and blue exchanged in every pixel (3 bytes a pixel), then the lines
// reversed, so that top-down RGB rows become a bottom-up DIB.
void SwapRedBlueAndFlip(uint8_t* image, uint32_t bytesPerLine, uint32_t lines, uint32_t pixels,
                        int bytesPerPixel);
