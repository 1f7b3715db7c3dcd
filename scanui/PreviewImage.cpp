// The preview's image: the prescan of the whole bed, the start-up image
// from "PREV.SRC" or a white page, the unprocessed copy that every refresh
// renders through the current tone tables, and reads of its pixels.
#include <algorithm>
#include <cstring>

#include "DeviceType.h"
#include "DriverSession.h"
#include "Halftone.h"
#include "IniSettings.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "LineConverter.h"
#include "PreviewReprocessing.h"
#include "PreviewWnd.h"
#include "PreviewWorkFile.h"
#include "ScanControl.h"
#include "ScannerDialogHooks.h"
#include "ScannerLimits.h"
#include "ScannerSession.h"
#include "ToneTables.h"
#include "TransferState.h"
#include "WaitCursor.h"

namespace {

enum : uint32_t { PRESCAN_BLOCK_LINES = 1170 };

// A window that is not created yet, or has no parent, gives a null owner.
HWND ownerOf(const CWnd* wnd) {
  CWnd* parent = wnd->m_hWnd ? wnd->GetParent() : nullptr;
  return parent ? parent->m_hWnd : nullptr;
}

// Takes the handle by reference and nulls it, so a second call on the same member does nothing.
void freeBlock(HGLOBAL& block) {
  if (block) ::GlobalFree(block);
  block = nullptr;
}

// A copy of the block, or null.
HGLOBAL duplicate(HGLOBAL block) {
  if (!block) return nullptr;
  // GlobalSize can report more than was asked for at allocation; the copy takes that full size, so
  // it is never shorter than the pixels in the source.
  const SIZE_T size = ::GlobalSize(block);
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* to = ::GlobalLock(copy);
  const void* from = ::GlobalLock(block);
  if (to && from) std::memcpy(to, from, size);
  ::GlobalUnlock(block);
  ::GlobalUnlock(copy);
  return copy;
}

}  // namespace

WORD CPreviewWnd::GetFitResolution() {
  RECT w = {0, 0, 0, 0};
  if (m_hWnd) GetWindowRect(&w);
  // Only the window's size matters here, less one scroll bar's thickness. A window smaller than
  // that counts as 0, as a negative difference would turn into a huge unsigned number.
  const uint32_t wx = std::max(0, int(w.right - w.left) - ::GetSystemMetrics(SM_CXHSCROLL));
  const uint32_t wy = std::max(0, int(w.bottom - w.top) - ::GetSystemMetrics(SM_CYVSCROLL));
  RECT m;
  GetMaxScanArea(&m);
  const uint32_t mw = std::max<LONG>(1, m.right - m.left), mh = std::max<LONG>(1, m.bottom - m.top);
  // The scan area is in thousandths of an inch, so pixels * 1000 / extent is dots per inch: 425
  // free pixels over an 8500 wide area give 50 before snapping. The lower bound of 1 on the
  // extents keeps the division from failing on an empty area.
  const uint16_t dx = SnapResolution(static_cast<uint16_t>(wx * 1000 / mw));
  const uint16_t dy = SnapResolution(static_cast<uint16_t>(wy * 1000 / mh));
  // The lower resolution wins, since the higher one would make the image overflow the other side.
  return std::min(dx, dy);
}

// After a prescan the page record and prescanImage hold the same block, so each handle is compared
// with those before it and freed once. All four are nulled together, and no earlier handle may be
// used after this call.
void CPreviewWnd::FreeImages() {
  HGLOBAL handles[] = {fullPage.image, backup.image, prescanImage, rawImage};
  for (int i = 0; i < 4; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || handles[j] == handles[i];
    if (handles[i] && !seen) ::GlobalFree(handles[i]);
  }
  fullPage.image = backup.image = prescanImage = rawImage = nullptr;
}

// Describes the white page in scanRecord as a prescan would, so that the caller can hand the block
// and scanRecord straight to SetImage. The caller owns the returned block.
HGLOBAL CPreviewWnd::MakeBlankPreview(WORD dpi) {
  CWaitCursor wait;
  const RECT& a = active->area;
  const bool colour = currentSettings && currentSettings->imageType < 2;
  const int channels = colour ? 3 : 1;
  // Area edges are inclusive, hence the + 1: 0 to 8499 at 50 dpi is 8500 * 50 / 1000 = 425 pixels.
  const uint32_t pixels = uint32_t(a.right - a.left + 1) * dpi / 1000;
  const uint32_t lines = uint32_t(a.bottom - a.top + 1) * dpi / 1000;
  // The sizes are stored in 16-bit fields below, so a larger page is refused rather than cut, and
  // so is an empty one.
  if (pixels == 0 || lines == 0 || pixels > 0xFFFF || lines > 0xFFFF) return nullptr;
  // Rows follow each other without padding; readRows counts on the same layout.
  const SIZE_T bytes = SIZE_T(pixels) * channels * lines;
  HGLOBAL block = GlobalAllocOrWarn(ownerOf(this), GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return nullptr;
  uint8_t* p = static_cast<uint8_t*>(::GlobalLock(block));
  if (p) std::memset(p, 255, bytes);
  scanRecord.bitsPerSample = 8;
  scanRecord.resolution = dpi;
  scanRecord.pixelsPerLine = static_cast<uint16_t>(pixels);
  scanRecord.lineCount = static_cast<uint16_t>(lines);
  scanRecord.pixelType = colour ? PIXEL_TYPE_RGB : PIXEL_TYPE_ONE_CHANNEL;
  scanRecord.areaLeft = static_cast<uint16_t>(a.left);
  scanRecord.areaTop = static_cast<uint16_t>(a.top);
  scanRecord.areaRight = static_cast<uint16_t>(a.right);
  scanRecord.areaBottom = static_cast<uint16_t>(a.bottom);
  if (p) {
    SaveWorkFile(ownerOf(this), IDS_PREVIEW_SOURCE_FILE, p);
    SaveWorkFile(ownerOf(this), IDS_PREVIEW_IMAGE_FILE, p);
    ::GlobalUnlock(block);
  }
  return block;
}

void CPreviewWnd::InitPreviewImage() {
  prescanPaperLength = static_cast<WORD>(theIniSettings.GetPaperLength());
  prescanFlag = FALSE;
  // Type 4 becomes 0, the plain threshold, and higher types become pattern numbers from 1. Lower
  // types turn negative and match neither branch in RenderPreview.
  halftonePreviewIndex = currentSettings ? currentSettings->imageType - 4 : -4;
  HGLOBAL image = LoadWorkFile(ownerOf(this));
  if (!image) image = MakeBlankPreview(GetFitResolution());
  // The old images are still in place here, so a failure leaves the preview as it was.
  if (!image) return;
  FreeImages();
  prescanImage = image;
  // The zoom is set first because SetImage copies it into the record.
  SetZoomValue(1);
  SetImage(image, scanRecord);
  if (m_hWnd) SetTimer(PREVIEW_TIMER, PREVIEW_TIMER_MS);
  Refresh(TRUE);
}

// Makes the block the active record's image and derives everything that depends on its size. It
// does not free the record's previous block, so callers run FreeImages first. The block must not
// be rawImage itself, which is freed before the new copy is taken.
void CPreviewWnd::SetImage(HGLOBAL image, const DriverScanParams& scan) {
  PreviewImageRecord& rec = *active;
  rec.image = image;
  rec.width = scan.pixelsPerLine;
  rec.height = scan.lineCount;
  rec.resolution = scan.resolution;
  rec.pixelType = static_cast<int16_t>(scan.pixelType == PIXEL_TYPE_RGB ? PIXEL_TYPE_RGB : PIXEL_TYPE_ONE_CHANNEL);
  rec.bytesPerPixel = static_cast<int16_t>(channelsOf(rec.pixelType));
  // This is the depth of the job, not of the block, which holds a byte per sample. RenderPreview
  // uses it to decide whether to reduce the picture to black and white.
  rec.bitsPerSample = static_cast<int16_t>(currentSettings ? currentSettings->bitsPerSample : 8);
  rec.zoom = static_cast<int16_t>(zoom);
  rec.pixelRect = RECT{0, 0, rec.width - 1, rec.height - 1};
  const int rx = ::GetSystemMetrics(SM_CXHSCROLL), ry = ::GetSystemMetrics(SM_CYVSCROLL);
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) {
    GetClientRect(&client);
    if (rec.height > client.bottom)
      SetScrollRange(SB_VERT, 0, rec.height - 1 - client.bottom, FALSE);
    else
      SetScrollRange(SB_VERT, 0, 0, FALSE);
    if (rec.width > client.right - ry)
      SetScrollRange(SB_HORZ, 0, rec.width - 1 - (client.right - ry), FALSE);
    else
      SetScrollRange(SB_HORZ, 0, 0, FALSE);
    // Setting a range can show or hide a scroll bar and so change the client area, which is why it
    // is read again before imageRect is built.
    GetClientRect(&client);
  }
  imageRect = RECT{rx, ry, client.right - 1, client.bottom};
  // Edges are inclusive: with a 17 pixel ruler, a 425 pixel wide image ends at 441, and the
  // visible part then runs from 0 to 424.
  if (rec.width + rx - 1 < imageRect.right) imageRect.right = rec.width + rx - 1;
  if (rec.height + ry - 1 < imageRect.bottom) imageRect.bottom = rec.height + ry - 1;
  // The visible part starts at 0, so a new image is shown unscrolled. This must precede
  // UpdateRulerOrigins, which reads it.
  rec.visible = RECT{0, 0, imageRect.right - imageRect.left, imageRect.bottom - imageRect.top};
  UpdateRulerOrigins();
  horizontalRuler.rect = RECT{rx, 1, imageRect.right, ry};
  horizontalRuler.length = rec.width;
  verticalRuler.rect = RECT{0, ry, rx, imageRect.bottom};
  verticalRuler.length = rec.height;
  if (m_hWnd) {
    InvalidateRect(&horizontalRuler.rect, TRUE);
    InvalidateRect(&verticalRuler.rect, TRUE);
    if (unitButton.m_hWnd) unitButton.ShowWindow(SW_SHOW);
    if (paperLengthHandle.m_hWnd) paperLengthHandle.ShowWindow(SW_SHOW);
  }
  frameClient = AreaToClient(frameArea);
  UpdateCursorInfo(0, 0);
  // The unprocessed copy comes from the image handed in, which is not
  // rendered yet: "PREV.SRC" may still hold an older prescan when it could
  // not be written.
  freeBlock(rawImage);
  // For another active record rawImage stays null: RenderPreview then leaves the image alone and
  // ReadRegion reads the shown one.
  if (active == &fullPage) rawImage = duplicate(image);
}

void CPreviewWnd::RenderPreview() {
  if (!rawImage || !hasImage()) return;
  PreviewImageRecord& rec = *active;
  uint8_t* shown = static_cast<uint8_t*>(::GlobalLock(rec.image));
  const uint8_t* raw = static_cast<const uint8_t*>(::GlobalLock(rawImage));
  if (shown && raw) {
    // The tables must be built before the image is processed, or it would be rendered with the
    // previous settings.
    BuildToneTables(2);
    PreviewFileHeader descriptor = {};
    descriptor.scannerType = GetDeviceType();
    descriptor.pixelType = static_cast<uint16_t>(rec.pixelType);
    descriptor.bitsPerSample = 8;
    descriptor.pixelsPerLine = rec.width;
    descriptor.lineCount = rec.height;
    // Reads the raw copy and writes the shown block, so repeated refreshes do not pile one tone
    // correction on another.
    ProcessPreviewImage(shown, raw, reinterpret_cast<const uint8_t*>(&descriptor));
    // Threshold and halftone work in place on the toned pixels, so they have to come after the
    // tone step.
    if (rec.bitsPerSample == 1 && rec.pixelType != PIXEL_TYPE_RGB) {
      if (halftonePreviewIndex == 0)
        ThresholdPreview(shown, shown, rec.width, rec.height,
                         static_cast<uint8_t>(currentSettings ? currentSettings->threshold : 128));
      else if (halftonePreviewIndex >= 1 && halftonePreviewIndex <= HALFTONE_PATTERNS)
        HalftonePreview(shown, shown, rec.width, rec.height, halftonePreviewIndex);
    }
  }
  if (raw) ::GlobalUnlock(rawImage);
  if (shown) ::GlobalUnlock(rec.image);
}

BOOL CPreviewWnd::ReadRegion(int x, int y, int w, int h, BYTE* destination) {
  if (!hasImage()) return FALSE;
  return readRows(rawImage ? rawImage : active->image, x, y, w, h, destination);
}

// The destination needs w * h * bytesPerPixel bytes and is filled without gaps between rows. A
// region that leaves the image at any edge is refused whole, with nothing copied: at width 425, x
// 420 takes 5 pixels but not 6.
BOOL CPreviewWnd::readRows(HGLOBAL source, int x, int y, int w, int h, BYTE* destination) const {
  if (!hasImage() || !destination) return FALSE;
  const PreviewImageRecord& rec = *active;
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > rec.width || y + h > rec.height) return FALSE;
  const uint8_t* p = static_cast<const uint8_t*>(::GlobalLock(source));
  if (!p) return FALSE;
  const size_t bpp = rec.bytesPerPixel, line = size_t(rec.width) * bpp;
  for (int r = 0; r < h; ++r)
    std::memcpy(destination + size_t(r) * w * bpp, p + size_t(y + r) * line + size_t(x) * bpp, size_t(w) * bpp);
  ::GlobalUnlock(source);
  return TRUE;
}

// Takes y before x, the reverse of the five-argument form. The result is dropped, so a line
// outside the image leaves out unchanged.
void CPreviewWnd::ReadRegion(int y, int x, int width, BYTE* out) { ReadRegion(x, y, width, 1, out); }

void CPreviewWnd::ReadShownRegion(int y, int x, int width, BYTE* out) {
  if (hasImage()) readRows(active->image, x, y, width, 1, out);
}

BOOL CPreviewWnd::Prescan() {
  // Clears the flag on every way out, the early failures included.
  struct FlagReset {
    ~FlagReset() { prescanFlag = FALSE; }
  } flagReset;
  HWND owner = ownerOf(this);
  RECT whole;
  GetMaxScanArea(&whole);
  active->area = whole;
  prescanFlag = TRUE;
  transferState.linesDelivered = 0;
  if (scanOpen) EndDriverScan();
  if (!currentSettings || !PrepareScan(owner, SCAN_PRESCAN)) return FALSE;

  CWaitCursor wait;
  halftonePreviewIndex = currentSettings->imageType - 4;
  const int channels = channelsOf(scanRecord.pixelType);
  const uint32_t pixels = scanRecord.pixelsPerLine, lines = scanRecord.lineCount;
  const SIZE_T bytes = SIZE_T(pixels) * lines * channels;
  // An empty prescan allocates nothing and leaves through the same failure path as a refused
  // allocation.
  HGLOBAL block = bytes ? GlobalAllocOrWarn(owner, GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : nullptr;
  if (!block) {
    EndDriverScan();
    return FALSE;
  }
  uint8_t* pixelsOut = static_cast<uint8_t*>(::GlobalLock(block));
  // Lines the scanner does not deliver stay white. While the environment is being switched nothing
  // is read, and the white page itself becomes the preview.
  std::memset(pixelsOut, 255, bytes);
  if (!switchingEnvironment) {
    bool read = false;
    if (AllocScanBuffer(owner, transferState)) {
      TransferState& t = transferState;
      // The block that fits the buffer, at most the prescan's own height
      // when more would fit.
      if (t.linesPerBlock > lines) t.linesPerBlock = std::min<uint32_t>(PRESCAN_BLOCK_LINES, t.linesPerBlock);
      // The copy stays unprocessed: every refresh applies the tone tables.
      const bool savedPreview = t.preview;
      t.preview = true;
      CLineConverter converter;
      // Input and output sizes are equal, so lines are fetched without scaling.
      converter.SetGeometry(pixels, lines, pixels, lines, channels);
      t.postProcess = false;
      if (ReadScanBlock(owner, t) == READ_BLOCK_OK) {
        // Limited to the image's height, since the block has room for no more lines.
        const uint32_t delivered = std::min<uint32_t>(readRecord.linesDelivered, lines);
        converter.Attach(t.scanBufferData, delivered);
        converter.Fetch(pixelsOut, static_cast<int>(delivered));
        read = true;
      }
      t.preview = savedPreview;
    }
    // Runs whether or not the read succeeded, so the driver is released before the result is
    // judged.
    EndScanCleanup();
    if (scanOpen) EndDriverScan();
    if (!read) {
      ::GlobalUnlock(block);
      ::GlobalFree(block);
      return FALSE;
    }
  } else {
    EndDriverScan();
  }
  // The old images go only now that the new one is complete; a failed prescan returns earlier and
  // keeps them.
  FreeImages();
  prescanImage = block;
  active->pixelRect = RECT{0, 0, LONG(pixels) - 1, LONG(lines) - 1};
  // Saved before Refresh renders into this same block, so the source file receives unprocessed
  // pixels.
  SaveWorkFile(owner, IDS_PREVIEW_SOURCE_FILE, pixelsOut);
  ::GlobalUnlock(block);
  SetZoomValue(1);
  SetImage(block, scanRecord);
  Refresh(TRUE);
  return TRUE;
}
