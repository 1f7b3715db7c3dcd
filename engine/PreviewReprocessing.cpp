/*
 * Runs an image already in memory through the line conversion as if it had just been scanned. The
 * header's geometry goes into the global scanRecord, buffers are prepared, the source is copied
 * in, and the lines are converted one by one. Real scans use the same globals, so every exit
 * passes through finish, which releases the buffers and puts back the scan record and preview
 * flag.
 */
#include "PreviewReprocessing.h"

#include <cstring>

#include "DeviceType.h"
#include "DriverSession.h"
#include "LinePipeline.h"
#include "ScanBuffer.h"
#include "ScanControl.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "WaitCursor.h"

namespace {

uint16_t wordAt(const uint8_t* header, int at) {
  uint16_t value;
  std::memcpy(&value, header + at, sizeof value);
  return value;
}

}  // namespace

int ProcessPreviewImage(uint8_t* destination, const uint8_t* source, const uint8_t* descriptor) {
  uint8_t header[PREVIEW_HEADER_SIZE];
  std::memcpy(header, descriptor, sizeof header);
  const DriverScanParams saved = scanRecord;
  const bool savedPreview = transferState.preview;
  TransferState& t = transferState;
  auto finish = [&](int result) {
    EndScanCleanup();
    scanRecord = saved;
    t.preview = savedPreview;
    SetDeviceType(wordAt(header, PREVIEW_SCANNER_TYPE_AT));
    return result;
  };

  scanRecord.pixelsPerLine = wordAt(header, PREVIEW_PIXELS_AT);
  scanRecord.lineCount = wordAt(header, PREVIEW_LINES_AT);
  scanRecord.pixelType = wordAt(header, PREVIEW_PIXEL_TYPE_AT);
  scanRecord.bitsPerSample = wordAt(header, PREVIEW_BITS_AT);
  requestedResolution = scanRecord.resolution;
  PrepareTransferGeometry();
  t.postProcess = NeedsPostProcessing();
  t.preview = true;
  // Set after PrepareTransferGeometry, which clears it. PrepareImageBuffers then takes the line
  // count passed to it and keeps the whole image in one memory block, without plane files.
  t.fromMemory = 1;
  if (!PrepareImageBuffers(nullptr, t, scanRecord.lineCount)) return finish(0);

  CWaitCursor wait;
  const uint32_t lineBytes = t.lineSamples;
  if (!CopyIntoScanBuffer(nullptr, source, lineBytes * scanRecord.lineCount, 65536)) return finish(0);
  toneTablesActive = TRUE;
  t.postProcess = true;
  if (LockToneTables()) t.toneTablesLocked = true;
  t.readPosition = t.scanBufferData;
  for (t.linesDelivered = 0; t.linesDelivered < scanRecord.lineCount; ++t.linesDelivered) {
    ConvertLines(destination, t);
    destination += lineBytes;
  }
  return finish(1);
}
