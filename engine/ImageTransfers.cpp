#include "ImageTransfers.h"

#include <cstring>
#include <memory>
#include <vector>

#include "DriverSession.h"
#include "EngineStrings.h"
#include "ImageFileWriter.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "LineConverter.h"
#include "ScanControl.h"
#include "ScannerDialogHooks.h"
#include "TransferState.h"

char transferFileName[256] = "";
uint16_t transferFileFormat = 0;

namespace {

const uint32_t CHUNK_BYTES = 65536;
// The driver's status for a scanner that stopped answering.
const int STATUS_NO_RESPONSE = -1000;
// Enough lines for the largest enlarging step (4800 / 300 + 1 rows).
const uint32_t MIN_CHUNK_LINES = 32;

// READ_STOPPED: Esc, or a driver error whose message the read has shown;
// READ_SHORT: the driver's lines ended before the image's.
enum ReadResult { READ_DONE, READ_STOPPED, READ_SHORT };

int lastPercent = -1;
BOOL progressShown = FALSE;
std::unique_ptr<CLineConverter> memoryConverter;
// The page the running memory transfer belongs to.
uint32_t memoryPage = 0;

// From a transfer's first call to its end the scanner dialog is busy, so
// that a click the progress dispatches can neither start another scan under
// the page nor close the source; greyed once, not strip by strip. A memory
// transfer spans many calls and stays busy between them.
std::unique_ptr<DialogBusyScope> transferBusy;
// Transfer calls running on the thread's stack.
int transferCalls = 0;

void beginTransferBusy(BOOL shown) {
  if (shown && !transferBusy) transferBusy.reset(new DialogBusyScope);
}

void endTransferBusy() {
  // Ending it takes the clicks queued meanwhile and may carry out a kept
  // Close: nothing of this transfer may be reached from there.
  std::unique_ptr<DialogBusyScope> ending = std::move(transferBusy);
}

// One call of a transfer: counted while it runs; busy from its start.
class TransferCall {
 public:
  TransferCall(BOOL shown, bool endsBusy) : endsBusy_(endsBusy) {
    ++transferCalls;
    beginTransferBusy(shown);
  }
  ~TransferCall() {
    --transferCalls;
    if (endsBusy_) endTransferBusy();
  }
  TransferCall(const TransferCall&) = delete;
  TransferCall& operator=(const TransferCall&) = delete;

 private:
  bool endsBusy_;
};

bool isEscape(const MSG& msg) {
  return msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.wParam == VK_ESCAPE;
}

int channels() { return channelsOf(transferState.transferPixelType); }

// Bytes of one finished line as the pipeline packs them.
uint32_t lineBytes() {
  return transferState.bitsPerPixel == 1 ? (transferState.lineSamples + 7) / 8 : transferState.lineSamples;
}

uint32_t linesLeft() { return transferState.imageLines - transferState.linesDelivered; }

void setupConverter(CLineConverter& converter) {
  converter.SetGeometry(scanRecord.pixelsPerLine, scanRecord.lineCount, transferState.imageWidth,
                        transferState.imageLines, channels());
}

// A page is waiting: the next sheet is prepared first when one is ready.
bool pagePending(HWND owner) {
  if (!currentSettings) return false;
  if (nextSheetReady) {
    nextSheetReady = 0;
    return PrepareScan(owner, SCAN_FINAL) != 0;
  }
  return !transferState.transferDone;
}

void progress(BOOL shown) {
  if (!shown) return;
  const uint32_t lines = transferState.imageLines;
  int percent = lines ? int(uint64_t(transferState.linesDelivered) * 100 / lines) : 100;
  if (percent > 100 || transferState.linesDelivered >= lines) percent = 100;
  ShowTransferProgress(percent);
}

// Produces up to max lines, packed, into buffer; the lines delivered grow.
// Stops early when the driver's lines end, Esc is pressed or a read fails.
ReadResult readLines(HWND owner, CLineConverter& converter, uint8_t* buffer, uint32_t max, uint32_t* produced) {
  const uint32_t bytes = lineBytes();
  uint32_t want = linesLeft() < max ? linesLeft() : max;
  *produced = 0;
  while (*produced < want) {
    if (converter.exhausted) {
      if (ReadScanBlock(owner, transferState) != READ_BLOCK_OK) return READ_STOPPED;
      // A driver that has no more lines while the image needs some: the
      // page cannot be finished, and nobody asked for that, so it is told.
      if (readRecord.linesDelivered == 0) {
        ShowMessage(owner, IDS_SCANNER_NOT_REACHED, MSG_ERROR, STATUS_NO_RESPONSE);
        return READ_SHORT;
      }
      converter.Attach(transferState.scanBufferData, readRecord.linesDelivered);
    }
    const int got = converter.Fetch(buffer + size_t(*produced) * bytes, int(want - *produced));
    *produced += got;
    transferState.linesDelivered += got;
    if (got == 0 && !converter.exhausted) break;  // the next step does not fit this chunk
  }
  return READ_DONE;
}

void endSteps(BOOL shown) {
  EndScanCleanup();
  if (shown) {
    DialogTransferDone();
    DialogSetCounterValue(requestedResolution);
  }
  lastPercent = -1;
}

uint32_t chunkLines() {
  const uint32_t n = CHUNK_BYTES / lineBytes();
  return n < MIN_CHUNK_LINES ? MIN_CHUNK_LINES : n;
}

uint16_t fileFormat() {
  const uint16_t bits = transferState.bitsPerPixel;
  if (transferFileFormat == TWFF_TIFF)
    return bits == 1 ? IMAGE_FILE_TIFF_BILEVEL : bits == 8 ? IMAGE_FILE_TIFF_GREY : IMAGE_FILE_TIFF_COLOUR;
  return bits == 1 ? IMAGE_FILE_BMP_BILEVEL : bits == 8 ? IMAGE_FILE_BMP_GREY : IMAGE_FILE_BMP_COLOUR;
}

}  // namespace

uint32_t DibRowBytes() {
  return uint32_t((uint64_t(transferState.imageWidth) * transferState.bitsPerPixel + 31) / 32 * 4);
}

void WriteDibHeader(uint8_t* bitmap) {
  const TransferState& t = transferState;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = LONG(t.bitsPerPixel == 1 ? (t.imageWidth + 7) / 8 * 8 : t.imageWidth);
  header.biHeight = LONG(t.imageLines);
  header.biPlanes = 1;
  header.biBitCount = WORD(channels() == 3 ? 24 : t.bitsPerPixel == 8 ? 8 : 1);
  header.biCompression = BI_RGB;
  header.biSizeImage = DibRowBytes() * t.imageLines;
  const LONG perMeter = LONG(uint32_t(currentSettings->resolution) * 5000 / 127);
  header.biXPelsPerMeter = perMeter;
  header.biYPelsPerMeter = perMeter;
  header.biClrUsed = channels() == 3 ? 0 : t.bitsPerPixel < 8 ? 2 : 256;
  std::memcpy(bitmap, &header, sizeof header);
  RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(bitmap + sizeof header);
  if (header.biClrUsed == 256) {
    for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  } else if (header.biClrUsed == 2) {
    palette[0] = {255, 255, 255, 0};
    palette[1] = {0, 0, 0, 0};
  }
}

BOOL IsEscapePending(HWND) {
  MSG msg;
  return PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD) && msg.wParam == VK_ESCAPE;
}

void ShowTransferProgress(int percent) {
  if (!progressShown || percent == lastPercent) return;
  DialogShowPercent(percent);
  MSG msg;
  for (int i = 0; i < 5 && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++i) {
    // A pending Esc stays queued for the transfer to see and cancel.
    if (isEscape(msg)) break;
    // The first of its kind is the one just seen, the first of them all.
    if (!PeekMessageA(&msg, nullptr, msg.message, msg.message, PM_REMOVE)) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  lastPercent = percent;
}

BOOL DropMemoryTransfer() {
  // A call running further up the stack still uses it.
  if (transferCalls > 0 || !memoryConverter) return FALSE;
  memoryConverter.reset();
  endTransferBusy();
  return TRUE;
}

TW_UINT16 TransferNative(HWND owner, BOOL shown, DsEntryArgs* args) {
  TransferCall call(shown, true);
  progressShown = shown;
  HGLOBAL* out = static_cast<HGLOBAL*>(args ? args->data : nullptr);
  if (out) *out = nullptr;
  if (!pagePending(owner)) return TWRC_FAILURE;
  const uint32_t page = pagesPrepared;
  TransferState& t = transferState;
  const uint32_t rowBytes = DibRowBytes();
  const uint32_t paletteBytes = channels() == 3 ? 0 : t.bitsPerPixel == 8 ? 1024 : 8;
  const uint64_t size = sizeof(BITMAPINFOHEADER) + paletteBytes + uint64_t(rowBytes) * t.imageLines + 1;
  // A block beyond what a DIB can describe is refused as memory shortage.
  if (size > 0x7FFFFFFF) {
    ShowMessage(owner, IDS_NOT_ENOUGH_MEMORY, MSG_ERROR);
    return TWRC_FAILURE;
  }
  HGLOBAL block = GlobalAllocOrWarn(owner, GMEM_MOVEABLE, SIZE_T(size));
  if (!block) return TWRC_FAILURE;
  uint8_t* bitmap = static_cast<uint8_t*>(GlobalLock(block));
  if (!bitmap) {
    ShowMessage(owner, IDS_NOT_ENOUGH_MEMORY, MSG_ERROR);
    GlobalFree(block);
    return TWRC_FAILURE;
  }
  // Every row is written at its row step: a line longer than the step
  // would run past the block.
  if (lineBytes() > rowBytes) {
    GlobalUnlock(block);
    GlobalFree(block);
    EndScanCleanup();
    return TWRC_FAILURE;
  }
  t.transferKind = TRANSFER_NATIVE;
  t.linesDelivered = 0;
  const uint32_t lines = chunkLines();
  std::vector<uint8_t> chunk;
  if (!AllocScanBuffer(owner, t)) {
    EndScanCleanup();
    GlobalUnlock(block);
    GlobalFree(block);
    return TWRC_FAILURE;
  }
  chunk.resize(size_t(lines) * lineBytes());
  t.transferStarted = 1;
  progress(shown);

  WriteDibHeader(bitmap);
  uint8_t* rows = bitmap + sizeof(BITMAPINFOHEADER) + paletteBytes;
  CLineConverter converter;
  setupConverter(converter);
  const uint32_t bytes = lineBytes();
  ReadResult result = READ_DONE;
  // The lines of a scan started meanwhile (from a message the progress
  // dispatched) do not fit this page's buffers.
  while (t.linesDelivered < t.imageLines && pagesPrepared == page) {
    const uint32_t first = t.linesDelivered;
    uint32_t produced = 0;
    result = readLines(owner, converter, chunk.data(), lines, &produced);
    for (uint32_t i = 0; i < produced; ++i)
      std::memcpy(rows + size_t(first + i) * rowBytes, chunk.data() + size_t(i) * bytes, bytes);
    progress(shown);
    if (result != READ_DONE || produced == 0) break;
  }
  // Another scan started under this one leaves a page of two halves.
  const bool complete = t.linesDelivered >= t.imageLines && pagesPrepared == page;
  if (complete) SwapRedBlueAndFlip(rows, rowBytes, t.imageLines, t.imageWidth, channels());
  endSteps(shown);
  GlobalUnlock(block);
  if (!complete) {
    GlobalFree(block);
    return result == READ_STOPPED && pagesPrepared == page ? TWRC_CANCEL : TWRC_FAILURE;
  }
  WaitScannerReady(owner);
  if (out) *out = block;
  return TWRC_XFERDONE;
}

TW_UINT16 TransferMemory(TW_IMAGEMEMXFER* strip, BOOL shown) {
  TransferCall call(shown, false);
  progressShown = shown;
  strip->Rows = 0;
  strip->Compression = 0;
  strip->XOffset = 0;
  strip->BytesWritten = 0;
  TransferState& t = transferState;
  if (nextSheetReady) {
    if (!pagePending(nullptr)) {
      endTransferBusy();
      return TWRC_CANCEL;
    }
  } else if (!pagePending(nullptr)) {
    endTransferBusy();
    return TWRC_FAILURE;
  }
  if (!t.transferStarted) {
    memoryConverter.reset(new CLineConverter);
    t.transferKind = TRANSFER_MEMORY;
    if (!AllocScanBuffer(nullptr, t)) {
      memoryConverter.reset();
      EndScanCleanup();
      endTransferBusy();
      return TWRC_FAILURE;
    }
    memoryPage = pagesPrepared;
    t.transferStarted = 1;
    t.linesDelivered = 0;
    progress(shown);
    setupConverter(*memoryConverter);
  }
  const uint32_t bytesPerRow = lineBytes();
  const bool handle = (strip->Memory.Flags & TWMF_HANDLE) != 0;
  uint8_t* memory = static_cast<uint8_t*>(handle ? GlobalLock(HGLOBAL(strip->Memory.TheMem)) : strip->Memory.TheMem);
  const uint32_t wanted = memory ? strip->Memory.Length / bytesPerRow : 0;
  const uint32_t first = t.linesDelivered;
  uint32_t produced = 0;
  ReadResult result = READ_STOPPED;
  // A buffer too small for one row (or one enlarging step) can never
  // receive anything: the transfer fails instead of repeating empty strips.
  if (wanted > 0) result = readLines(nullptr, *memoryConverter, memory, wanted, &produced);
  if (handle && memory) GlobalUnlock(HGLOBAL(strip->Memory.TheMem));
  strip->BytesPerRow = bytesPerRow;
  strip->Rows = produced;
  strip->Columns = t.imageWidth;
  strip->YOffset = first;
  strip->BytesWritten = bytesPerRow * produced;
  progress(shown);
  // Another scan started under this one: its strips are not this page's.
  const bool replaced = pagesPrepared != memoryPage;
  const bool escape = result == READ_DONE && IsEscapePending(nullptr);
  const bool more = result == READ_DONE && !escape && !replaced && produced > 0 && t.linesDelivered < t.imageLines;
  if (more) return TWRC_SUCCESS;
  const bool done = !replaced && t.linesDelivered >= t.imageLines;
  const bool cancelled = !done && !replaced && (escape || (result == READ_STOPPED && wanted > 0));
  memoryConverter.reset();
  endSteps(shown);
  endTransferBusy();
  return done ? TWRC_XFERDONE : cancelled ? TWRC_CANCEL : TWRC_FAILURE;
}

TW_UINT16 TransferFile(HWND owner, BOOL shown) {
  TransferCall call(shown, true);
  progressShown = shown;
  if (!pagePending(owner)) return TWRC_FAILURE;
  const uint32_t page = pagesPrepared;
  TransferState& t = transferState;
  t.transferKind = TRANSFER_FILE;
  const uint32_t lines = chunkLines();
  HGLOBAL chunkBlock = GlobalAllocOrWarn(owner, GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(lines) * lineBytes());
  uint8_t* chunk = chunkBlock ? static_cast<uint8_t*>(GlobalLock(chunkBlock)) : nullptr;
  if (!chunk || !AllocScanBuffer(owner, t)) {
    FreeGlobal(chunkBlock);
    EndScanCleanup();
    return TWRC_FAILURE;
  }
  t.transferStarted = 1;
  t.linesDelivered = 0;
  progress(shown);

  const int ch = channels();
  ImageFileHeader header = {};
  header.imageWidth = static_cast<uint16_t>(t.imageWidth);
  header.imageLines = static_cast<uint16_t>(t.imageLines);
  header.bitsPerSample = static_cast<uint8_t>(t.bitsPerPixel / ch);
  header.channels = static_cast<uint8_t>(ch);
  header.planes = 1;
  header.compression = 1;
  header.orientation = 1;
  header.colourModel = ch == 3 ? 2 : 1;
  header.sampleLayout = 1;
  header.xResolution = currentSettings->resolution;
  header.yResolution = currentSettings->resolution;
  const uint16_t format = fileFormat();
  // The header's 16-bit size fields cannot describe a larger page.
  const int32_t file = t.imageWidth > 0xFFFF || t.imageLines > 0xFFFF ? 0 : RwImgOpen(owner, transferFileName, &header, format);
  if (file < 1) {
    ShowMessage(owner, IDS_CANT_WRITE_FILE, MSG_ERROR, transferFileName);
    FreeGlobal(chunkBlock);
    endSteps(shown);
    return TWRC_FAILURE;
  }
  if (format == IMAGE_FILE_BMP_GREY) RwImgGreyPalette(owner, file, 0, 0);

  CLineConverter converter;
  setupConverter(converter);
  bool writeFailed = false;
  ReadResult result = READ_DONE;
  while (t.linesDelivered < t.imageLines && pagesPrepared == page) {
    uint32_t produced = 0;
    result = readLines(owner, converter, chunk, lines, &produced);
    if (produced && !RwImgWrite(owner, file, chunk, int32_t(t.imageWidth), int32_t(produced), 1,
                                int32_t(lineBytes() * produced))) {
      ShowMessage(owner, IDS_CANT_WRITE_FILE, MSG_ERROR, transferFileName);
      writeFailed = true;
      break;
    }
    progress(shown);
    if (result != READ_DONE || produced == 0) break;
  }
  FreeGlobal(chunkBlock);
  // Another scan started under this one leaves a page of two halves.
  const bool replaced = pagesPrepared != page;
  const bool complete = !writeFailed && !replaced && t.linesDelivered >= t.imageLines;
  endSteps(shown);
  const bool closed = RwImgClose(file) != 0;
  if (complete && closed) {
    WaitScannerReady(owner);
    return TWRC_XFERDONE;
  }
  DeleteFileA(transferFileName);
  return writeFailed || replaced || (complete && !closed) || result != READ_STOPPED ? TWRC_FAILURE : TWRC_CANCEL;
}
