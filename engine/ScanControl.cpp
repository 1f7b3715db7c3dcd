/*
 * Turns the current job's settings into a driver scan and prepares the memory that receives it.
 * StartScan leads through PrepareScan and StartDriverScan to the driver, then
 * PrepareTransferGeometry derives the image size from what the driver reported. A transfer next
 * allocates its buffers, reads blocks with ReadScanBlock and finishes with EndScanCleanup. The
 * steps communicate through global driver records, transferState and scanOpen, so their order
 * matters.
 */
#include "ScanControl.h"

#include <io.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "DeviceType.h"
#include "DriverSession.h"
#include "EngineStrings.h"
#include "ImageTransfers.h"
#include "IniSettings.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "LinePipeline.h"
#include "MessageBoxSeam.h"
#include "ModelConstants.h"
#include "ScanBuffer.h"
#include "ScannerDialogHooks.h"
#include "ScannerLimits.h"
#include "ScannerSession.h"
#include "ToneTables.h"

uint16_t requestedResolution = 1;
BOOL scanOpen = FALSE;
uint16_t nextSheetReady = 0;
uint32_t pagesPrepared = 0;
uint32_t scanLineLength = 0;

namespace {

const int16_t STATUS_NO_PAPER = -28;
const DWORD SHEET_WAIT_MS = 15000;

// Above the optical resolution the driver scans at the optical one, and the result geometry is
// scaled up from there. The answer depends on both globals, so it changes when either is set.
bool enlarging() { return requestedResolution > maxOpticalResolution; }

void freeBlock(HGLOBAL& block) {
  FreeGlobal(block);
  block = nullptr;
}

// A handle of -1 marks a file that is not open. Closing also deletes the file, so its lines do not
// outlive the transfer.
void closePlaneFiles(TransferState& state) {
  for (PlaneFile& plane : state.planeFiles) {
    if (plane.handle < 0) continue;
    _close(plane.handle);
    plane.handle = -1;
    DeleteFileA(plane.name);
  }
}

void freePlaneBuffers(TransferState& state) {
  freeBlock(state.planeBlock);
  freeBlock(state.imageBuffer);
  freeBlock(state.secondBuffer);
  freeBlock(state.enlargingReserve);
  freeBlock(state.scanBuffer);
  // These pointers lead into the blocks just freed. scanBufferData may point into imageBuffer
  // rather than scanBuffer, so all are cleared together.
  state.imageBufferData = state.scanBufferData = state.enlargingReserveData = nullptr;
  for (uint8_t*& plane : state.planes) plane = nullptr;
}

uint8_t* allocFixed(HWND window, HGLOBAL& block, SIZE_T bytes) {
  block = GlobalAllocOrWarn(window, GMEM_FIXED, bytes);
  return block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
}

}  // namespace

int InitScanner(HWND window, BOOL showErrors) {
  initRecord.initValue = initValueSource;
  initRecord.reserved12 = 0;
  initRecord.reserved14 = 0;
  // Type and flags are cleared before the call, so an earlier answer cannot pass for a new one
  // when the driver writes nothing.
  initRecord.deviceType = 0;
  initRecord.deviceFlags = 0;
  const int32_t result = DriverCall(initRecord);
  if (result == -1) {
    ShowMessageBox(MessageBoxRequest{window, "Scanner not ready!", nullptr, MB_OK, -1});
    return 0;
  }
  if (initRecord.status < 0) {
    if (showErrors) ShowMessage(window, IDS_SCANNER_NOT_REACHED, MSG_ERROR, int(initRecord.status));
    return 0;
  }
  return 1;
}

int WaitScannerInit(HWND window, DWORD waitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (InitScanner(window, FALSE)) return 1;
    // The driver's own error (no lines, no move, no answer) came after its
    // whole wait; only a status it never wrote is worth another try.
    if (initRecord.status != DRV_STATUS_PRESET) return 0;
    // The unsigned difference stays right when the tick counter wraps to 0. The test follows the
    // attempt, so even a wait of 0 tries once.
    if (GetTickCount() - start >= waitMs) return 0;
    PumpMessages();
  }
}

int QueryCapabilities(HWND window, BOOL showErrors) {
  DriverCall(capabilityRecord);
  if (capabilityRecord.status < 0) {
    if (showErrors) ShowMessage(window, IDS_SCANNER_NOT_REACHED, MSG_ERROR, int(capabilityRecord.status));
    // Without an answer, a page of 8.5 by 11 inches, in thousandths of an inch, stands in, so that
    // later code still has a maximum area.
    capabilityRecord.word18 = 1;
    capabilityRecord.maxWidth = 8500;
    capabilityRecord.maxLength = 11000;
    SetScannerMaximum(capabilityRecord.maxWidth, capabilityRecord.maxLength);
    return 0;
  }
  SetScannerMaximum(capabilityRecord.maxWidth, capabilityRecord.maxLength);
  return 1;
}

void EndDriverScan() {
  DriverCall(endScanRecord);
  scanOpen = FALSE;
}

int IssueDriverScan() {
  scanRecord.command = DRV_SCAN;
  // Set before the call, so the scan counts as open even if the driver refuses it; StartDriverScan
  // then ends it.
  scanOpen = TRUE;
  DriverCall(scanRecord);
  if (prescanFlag && scanRecord.status >= 0) {
    // A prescan's line count comes from the maximum length instead of the driver. With a maximum
    // of 11000, a top of 0 and 50 dpi, 10999 * 50 / 1000 gives 549 lines.
    const int length = GetMaxScanLength() - 1 - scanRecord.areaTop;
    scanRecord.lineCount = static_cast<uint16_t>(length > 0 ? length * scanRecord.resolution / 1000 : 0);
  }
  return scanRecord.status >= 0;
}

int StartDriverScan(HWND window) {
  scanRecord.word74 = 0;
  toneTablesActive = TRUE;
  if (prescanFlag) scanRecord.areaBottom = prescanPaperLength;
  if (!IssueDriverScan()) {
    const int status = scanRecord.status;
    EndDriverScan();
    DialogScanStartFailed();
    if (status == STATUS_NO_PAPER)
      ShowMessage(window, IDS_OUT_OF_PAPER, MSG_ERROR);
    else
      ShowMessage(window, IDS_SCANNER_NOT_REACHED, MSG_ERROR, status);
    return 0;
  }
  // The driver was given prescanPaperLength; from here on the record describes the full length,
  // which matches the line count IssueDriverScan worked out.
  if (prescanFlag) scanRecord.areaBottom = static_cast<uint16_t>(GetMaxScanLength() - 1);
  if (scanRecord.pixelType != PIXEL_TYPE_RGB) scanRecord.pixelType = PIXEL_TYPE_ONE_CHANNEL;
  // A successful start can still give an image too small to use. The scan is then ended before the
  // message appears, so none stays open behind it.
  if (scanRecord.pixelsPerLine < 4 || scanRecord.lineCount < 3) {
    EndDriverScan();
    DialogScanStartFailed();
    ShowMessage(window, scanRecord.resolution < 2 ? IDS_RESOLUTION_TOO_SMALL : IDS_FRAME_TOO_SMALL, MSG_ERROR);
    return 0;
  }
  return 1;
}

DeliveredFormat DeliveredFormatOf(const ScanSettings& s) {
  if (s.bitsPerSample == 1) return {PIXEL_TYPE_ONE_CHANNEL, 1};
  return {s.pixelType == PIXEL_TYPE_RGB ? uint16_t(PIXEL_TYPE_RGB) : uint16_t(PIXEL_TYPE_ONE_CHANNEL), 8};
}

// A prescan takes the whole scan area at the dialog's resolution with 8 bits a sample, while other
// modes take the job's frame and resolution. The geometry is derived only after the driver has
// started, because it reads the pixel and line counts from scanRecord.
int PrepareScan(HWND window, int mode) {
  const ScanSettings& s = *currentSettings;
  const DeliveredFormat delivered = DeliveredFormatOf(s);
  scanRecord.pixelType = mode == SCAN_PRESCAN ? s.pixelType : delivered.pixelType;
  scanRecord.material = s.material;
  if (mode == SCAN_PRESCAN) {
    scanRecord.bitsPerSample = 8;
    SetFullScanArea(&scanRecord.areaLeft, &scanRecord.areaTop, &scanRecord.areaRight, &scanRecord.areaBottom);
    scanRecord.resolution = DialogPreviewResolution();
    scanRecord.word64 = 1;
    transferState.readAtOnce = 1;
  } else {
    // The width is cut down to a multiple of 40 thousandths of an inch.
    const int width = s.frameRight > s.frameLeft ? s.frameRight - s.frameLeft : 0;
    scanRecord.areaLeft = s.frameLeft;
    // A frame from 1000 to 3030 is 2030 wide; 2030 / 40 * 40 gives 2000, so the right edge becomes
    // 3000. A reversed frame has width 0.
    scanRecord.areaRight = static_cast<uint16_t>(s.frameLeft + width / 40 * 40);
    scanRecord.areaTop = s.frameTop;
    scanRecord.areaBottom = s.frameBottom;
    requestedResolution = SnapResolution(s.resolution);
    scanRecord.bitsPerSample = delivered.bitsPerSample;
    // With an optical resolution of 600, a request for 1200 is scanned at 600 and a request for
    // 300 at 300.
    scanRecord.resolution = requestedResolution < maxOpticalResolution ? requestedResolution : maxOpticalResolution;
    if (s.pixelType == PIXEL_TYPE_RGB) {
      // Slot 0 of the settings belongs to one-channel jobs; the three colours use slots 1 to 3.
      for (int c = 0; c < 3; ++c) scanRecord.brightness[c] = s.brightness[c + 1];
    } else {
      scanRecord.brightness[0] = s.brightness[0];
    }
    transferState.readAtOnce = 0;
  }
  if (!StartDriverScan(window)) return 0;
  PrepareTransferGeometry();
  return 1;
}

int StartScan(HWND window, int mode) {
  // A scan still open is ended first, so the driver is not given a second one on top of it.
  if (scanOpen) EndDriverScan();
  nextSheetReady = 0;
  if (!PrepareScan(window, mode)) return 0;
  NotifyDataSource(NOTIFY_IMAGE_READY);
  return 1;
}

void PrepareTransferGeometry() {
  // The model's optical resolution must be known before enlarging() is asked below.
  ApplyModelConstants(GetDeviceType());
  TransferState& t = transferState;
  const int channels = channelsOf(scanRecord.pixelType);
  uint32_t pixels = scanRecord.pixelsPerLine;
  uint32_t lines = scanRecord.lineCount;
  if (enlarging()) {
    // The product is formed in 64 bits before dividing: 5000 pixels at 600 dpi from a 300 dpi
    // sensor become 10000.
    pixels = uint32_t(uint64_t(pixels) * requestedResolution / maxOpticalResolution);
    lines = uint32_t(uint64_t(lines) * requestedResolution / maxOpticalResolution);
    // When enlarging, a line in the scan buffer keeps the driver's width, not the enlarged one.
    // Otherwise the allocating functions set this length from lineSamples.
    scanLineLength = uint32_t(scanRecord.pixelsPerLine) * channels;
  } else {
    requestedResolution = scanRecord.resolution;
  }
  t.transferKind = TRANSFER_MEMORY;
  t.transferDone = 0;
  t.linesDelivered = 0;
  t.transferPixelType = scanRecord.pixelType;
  t.imageLines = lines;
  t.bitsPerPixel = static_cast<uint16_t>(scanRecord.bitsPerSample * channels);
  // Samples above 8 bits take two bytes, so linePixels counts bytes per channel while imageWidth
  // keeps the pixels.
  t.linePixels = scanRecord.bitsPerSample > 8 ? pixels * 2 : pixels;
  t.lineSamples = t.linePixels * channels;
  t.imageWidth = pixels;
  char work[MAX_PATH] = "";
  theIniSettings.GetWorkPath(work, 0);
  std::snprintf(t.planeFiles[0].name, MAX_PATH, "%stmp1.tmp", work);
  t.transferStarted = 0;
  t.fromMemory = 0;
  ++pagesPrepared;
}

// Prepares a fixed-size buffer that is refilled block by block, unlike PrepareImageBuffers, which
// tries to hold the whole image. An RGB line of 2500 pixels takes 7500 bytes, so 983040 / 7500
// gives 131 lines a block.
int AllocScanBuffer(HWND window, TransferState& state) {
  if (!enlarging()) scanLineLength = state.lineSamples;
  state.bufferMode = BUFFER_MEMORY;
  const uint32_t lines = scanLineLength ? SCAN_BUFFER_BYTES / scanLineLength : 0;
  // A driver line longer than the buffer cannot be read at all.
  if (lines == 0) {
    ShowMessage(window, IDS_NOT_ENOUGH_MEMORY, MSG_ERROR);
    return 0;
  }
  // ReadScanBlock passes this count to the driver in a 16-bit field, hence the cap.
  state.linesPerBlock = lines < 0xFFFF ? lines : 0xFFFF;
  freeBlock(state.scanBuffer);
  state.scanBufferData = allocFixed(window, state.scanBuffer, SCAN_BUFFER_BYTES);
  if (!state.scanBufferData) return 0;
  state.readPosition = state.scanBufferData;
  state.postProcess = NeedsPostProcessing();
  SetupMirror();
  return 1;
}

// Holds the whole image in memory if it fits, and otherwise opens plane files and keeps a smaller
// block. On failure, whatever was already opened or allocated stays in the state until
// EndScanCleanup releases it.
int PrepareImageBuffers(HWND window, TransferState& state, uint32_t lines) {
  const uint32_t n = state.fromMemory ? lines : state.imageLines;
  if (!enlarging()) scanLineLength = state.lineSamples;
  const uint32_t lineLength = scanLineLength;
  if (lineLength == 0 || n == 0) return 0;
  const int channels = channelsOf(scanRecord.pixelType);
  uint64_t reserve = 0;
  if (enlarging()) {
    const uint32_t larger = scanRecord.pixelsPerLine > scanRecord.lineCount ? scanRecord.pixelsPerLine : scanRecord.lineCount;
    // With a longer side of 5000, 600 dpi requested from 300 and three channels, this is 5000 * 3
    // * 3 + 4096 = 49096 bytes.
    reserve = uint64_t(larger) * (requestedResolution / maxOpticalResolution + 1) * channels + 4096;
  }
  uint64_t imageBytes = uint64_t(lineLength) * n;
  state.bufferMode = BUFFER_MEMORY;
  state.linesPerBlock = n;
  if (!state.fromMemory) {
    // Colour lines that need re-aligning require a second buffer as large as the image, so its
    // size counts twice.
    const uint64_t need = imageBytes * (colourLineDelays ? 2 : 1) + reserve;
    // The probe is capped at SCAN_BUFFER_BYTES, so a scan needing more than that goes to plane
    // files however much memory is free.
    const uint32_t probed = ProbeLargestBlock(need > SCAN_BUFFER_BYTES ? SCAN_BUFFER_BYTES : uint32_t(need));
    if (probed < need) {
      char drive[4] = {state.planeFiles[0].name[0], ':', 0};
      if (!HasDiskSpace(DWORD((imageBytes + 8192) / 1024), DriveNumber(state.planeFiles[0].name))) {
        ShowMessage(window, IDS_INSUFFICIENT_DISK_SPACE, MSG_ERROR, drive, (unsigned long)((imageBytes + 8192) / 1024));
        return 0;
      }
      const uint32_t half = probed / 2;
      if (half < 65535) return 0;
      // Half of the probed memory becomes the block: 491520 bytes hold 65 lines of 7500 bytes.
      state.linesPerBlock = half / lineLength;
      if (state.linesPerBlock == 0) return 0;
      for (PlaneFile& plane : state.planeFiles) {
        plane.handle = OpenFileOrWarn(plane.name, 0, 0);
        if (plane.handle <= 0) {
          // Any failed open is stored as -1, the value closePlaneFiles skips.
          plane.handle = -1;
          ShowMessage(window, IDS_CANT_WRITE_WORKING_FILE, MSG_ERROR);
          return 0;
        }
      }
      state.bufferMode = BUFFER_PLANE_FILES;
      imageBytes = uint64_t(state.linesPerBlock) * lineLength;
    }
  }
  if (imageBytes > 0x7FFFFFFF) {
    ShowMessage(window, IDS_NOT_ENOUGH_MEMORY, MSG_ERROR);
    return 0;
  }
  if (reserve && !(state.enlargingReserveData = allocFixed(window, state.enlargingReserve, SIZE_T(reserve)))) return 0;
  if (colourLineDelays && !state.fromMemory && !allocFixed(window, state.secondBuffer, SIZE_T(imageBytes))) return 0;
  state.imageBufferData = allocFixed(window, state.imageBuffer, SIZE_T(imageBytes));
  if (!state.imageBufferData) return 0;
  state.blockBytes = uint32_t(imageBytes);
  // All these pointers share the one block owned by imageBuffer; the scanBuffer handle is not used
  // here.
  state.planes[0] = state.imageBufferData;
  state.scanBufferData = state.imageBufferData;
  state.readPosition = state.scanBufferData;
  state.postProcess = NeedsPostProcessing();
  SetupMirror();
  return 1;
}

int ReadScanBlock(HWND window, TransferState& state) {
  readRecord.linesRequested = static_cast<uint16_t>(state.linesPerBlock);
  readRecord.buffer = state.scanBufferData;
  readRecord.linesDelivered = 0;
  DriverCall(readRecord);
  // Escape is tested before the driver's status, so a cancelled read stops without an error
  // message.
  if (IsEscapePending(window)) return READ_BLOCK_STOP;
  if (readRecord.status < 0) {
    const int status = readRecord.status;
    EndDriverScan();
    ShowMessage(window, IDS_SCANNER_NOT_REACHED, MSG_ERROR, status);
    return READ_BLOCK_STOP;
  }
  // Cleared without sending the end-scan command, so StartScan will not send one for this scan
  // either.
  scanOpen = FALSE;
  return READ_BLOCK_OK;
}

// Polls every 100 ms for up to 15 seconds until the scanner initialises again. Without settings,
// for an RGB job or with no sheet loaded it gives 0 at once and shows no message.
int WaitScannerReady(HWND window) {
  if (!currentSettings || currentSettings->pixelType == PIXEL_TYPE_RGB) return 0;
  if (!(initRecord.deviceFlags & DEVICE_FLAG_SHEET_LOADED)) return 0;
  const DWORD start = GetTickCount();
  for (;;) {
    if (InitScanner(window, FALSE)) {
      ++nextSheetReady;
      return 1;
    }
    if (GetTickCount() - start >= SHEET_WAIT_MS) break;
    Sleep(100);
  }
  nextSheetReady = 0;
  ShowMessage(window, IDS_SCANNER_NOT_REACHED, MSG_ERROR, int(initRecord.status));
  return 0;
}

int IsNextSheetPending() {
  if (!(initRecord.deviceFlags & DEVICE_FLAG_FEEDER)) return 0;
  // The result is not needed: InitScanner clears the flags before asking, so the test below sees
  // only what this call brought.
  InitScanner(nullptr, FALSE);
  return (initRecord.deviceFlags & DEVICE_FLAG_SHEET_LOADED) ? 1 : 0;
}

void EndScanCleanup() {
  TransferState& t = transferState;
  t.transferDone = 1;
  if (t.toneTablesLocked) UnlockToneTables();
  // The flag records that this transfer holds the lock; clearing it keeps a second cleanup from
  // unlocking again.
  t.toneTablesLocked = false;
  freePlaneBuffers(t);
  closePlaneFiles(t);
  if (t.linesDelivered < t.imageLines) scanOpen = FALSE;
}

void SetFullScanArea(uint16_t* left, uint16_t* top, uint16_t* right, uint16_t* bottom) {
  RECT area;
  GetMaxScanArea(&area);
  *left = static_cast<uint16_t>(area.left);
  *top = static_cast<uint16_t>(area.top);
  *right = static_cast<uint16_t>(area.right);
  *bottom = static_cast<uint16_t>(area.bottom);
}

// Picks the nearest entry of a list that must be ascending. Between 200 and 300, 240 gives 200,
// 260 gives 300 and the tie at 250 goes to the lower. Values outside the list take its nearest
// end, and without a list dpi is returned unchanged.
uint16_t SnapResolution(uint16_t dpi) {
  const uint16_t* list = capabilityRecord.resolutionList;
  const int count = capabilityRecord.resolutionCount;
  if (!list || count <= 0) return dpi;
  if (dpi <= list[0]) return list[0];
  for (int i = 0; i + 1 < count; ++i) {
    if (list[i] <= dpi && dpi <= list[i + 1]) return dpi - list[i] <= list[i + 1] - dpi ? list[i] : list[i + 1];
  }
  return list[count - 1];
}

int GetToneLevels() { return 256; }

int GetToneEntrySize() { return 1; }

void SwapRedBlueAndFlip(uint8_t* image, uint32_t bytesPerLine, uint32_t lines, uint32_t pixels, int bytesPerPixel) {
  if (bytesPerPixel == 3) {
    for (uint32_t y = 0; y < lines; ++y) {
      uint8_t* p = image + size_t(y) * bytesPerLine;
      for (uint32_t x = 0; x < pixels; ++x, p += 3) std::swap(p[0], p[2]);
    }
  }
  std::vector<uint8_t> line(bytesPerLine);
  // Lines are swapped from both ends inwards, so a middle line stays where it is. With no lines,
  // bottom is 0 instead of wrapping round, and the loop does not run.
  for (uint32_t top = 0, bottom = lines ? lines - 1 : 0; top < bottom; ++top, --bottom) {
    uint8_t* a = image + size_t(top) * bytesPerLine;
    uint8_t* b = image + size_t(bottom) * bytesPerLine;
    std::memcpy(line.data(), a, bytesPerLine);
    std::memcpy(a, b, bytesPerLine);
    std::memcpy(b, line.data(), bytesPerLine);
  }
}
