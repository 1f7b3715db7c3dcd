// The three ways a prepared page leaves the engine: one DIB in global
// memory (native), strips into the application's buffers (memory), or a
// TIFF/BMP file through the image-file writer (file). Each returns a TWAIN
// result code.
#pragma once
#include <windows.h>

#include <cstdint>

#include "DsEntryArgs.h"
#include "Twain.h"

// The file name and format kept by TW_SetupXferMsg for file transfers.
extern char transferFileName[256];
extern uint16_t transferFileFormat;

TW_UINT16 TransferNative(HWND owner, BOOL shown, DsEntryArgs* args);
TW_UINT16 TransferMemory(TW_IMAGEMEMXFER* strip, BOOL shown);
TW_UINT16 TransferFile(HWND owner, BOOL shown);
// Header and palette of the native bitmap at bitmap.
void WriteDibHeader(uint8_t* bitmap);
// Bytes of one DIB row of the prepared page (padded to 32 bits).
uint32_t DibRowBytes();
BOOL IsEscapePending(HWND window);
void ShowTransferProgress(int percent);
// Drops a memory transfer that the application left between its strips (a
// reset, an end or a close of the source): its converter goes and the
// dialog is no longer busy with it. Answers whether there was one; nothing
// is dropped from inside a transfer call.
BOOL DropMemoryTransfer();
