/*
 * Stores a preview image on disk with its geometry in front and reads it back. Saving builds the
 * header from the global scan record, so that record must already describe the pixels. Loading
 * checks the header and the length first and overwrites the record only once the rows are in
 * memory, so a failed load leaves it as it was.
 */
#include "PreviewWorkFile.h"

#include <cstring>

#include "CString.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "EngineStrings.h"
#include "IniSettings.h"
#include "LibraryUtils.h"
#include "ScanValues.h"

namespace {

// Closes the handle when it goes.
struct FileHandle {
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null, so that is the value tested.
  HANDLE h;
  explicit FileHandle(HANDLE handle) : h(handle) {}
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

}  // namespace

PreviewFileHeader MakePreviewHeader(const DriverScanParams& scan, uint16_t deviceType) {
  PreviewFileHeader header;
  std::memset(&header, 0, sizeof header);
  CString title;
  title.LoadString(IDS_MODULE_TITLE);
  // Copies at most 31 characters; the zeroed header supplies the terminator and the padding.
  std::strncpy(header.title, title, sizeof header.title - 1);
  header.headerSize = sizeof header;
  header.scannerType = deviceType;
  header.pixelType = scan.pixelType;
  header.bitsPerSample = scan.bitsPerSample;
  header.resolution = scan.resolution;
  header.areaLeft = scan.areaLeft;
  header.areaTop = scan.areaTop;
  header.areaRight = scan.areaRight;
  header.areaBottom = scan.areaBottom;
  header.pixelsPerLine = scan.pixelsPerLine;
  header.lineCount = scan.lineCount;
  return header;
}

uint64_t PreviewImageBytes(const PreviewFileHeader& header) {
  // The first factor is widened so that the whole product is 64-bit: 850 x 1169 pixels with three
  // channels give 2,980,950.
  return uint64_t(header.pixelsPerLine) * header.lineCount * channelsOf(header.pixelType);
}

bool IsUsablePreviewHeader(const PreviewFileHeader& header, uint64_t fileSize) {
  if (header.headerSize != sizeof header) return false;
  if (header.pixelType != PIXEL_TYPE_ONE_CHANNEL && header.pixelType != PIXEL_TYPE_RGB) return false;
  if (header.bitsPerSample != 8 || header.pixelsPerLine == 0 || header.lineCount == 0) return false;
  if (header.areaRight <= header.areaLeft || header.areaBottom <= header.areaTop) return false;
  const uint64_t bytes = PreviewImageBytes(header);
  // A longer file passes. 100 x 50 pixels in RGB need 15,000 bytes of rows, so the file must have
  // at least 15,064.
  return bytes <= MAXDWORD && fileSize >= sizeof header + bytes;
}

std::string PreviewWorkFilePath(UINT nameId) {
  char work[MAX_PATH] = "";
  theIniSettings.GetWorkPath(work, 0);
  CString name;
  name.LoadString(nameId);
  // Nothing is inserted between the two parts, so the work path has to end in its own separator.
  return std::string(work) + static_cast<const char*>(name);
}

bool SaveWorkFile(HWND owner, UINT nameId, const uint8_t* pixels) {
  const PreviewFileHeader header = MakePreviewHeader(scanRecord, GetDeviceType());
  const uint64_t size = PreviewImageBytes(header);
  // The last prescan stays whole until the new one is complete on disk.
  const FilePiece pieces[] = {{&header, sizeof header}, {pixels, static_cast<DWORD>(size)}};
  // The size test comes first: a count too large for a DWORD was cut by the cast above, and
  // ReplaceFileContents must not see it.
  const bool written = size <= MAXDWORD && ReplaceFileContents(PreviewWorkFilePath(nameId).c_str(), pieces, 2);
  if (!written) ShowMessage(owner, IDS_CANT_WRITE_WORKING_FILE, MSG_ERROR);
  return written;
}

HGLOBAL LoadWorkFile(HWND owner) {
  FileHandle file(::CreateFileA(PreviewWorkFilePath(IDS_PREVIEW_SOURCE_FILE).c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return nullptr;
  PreviewFileHeader header;
  DWORD done = 0;
  // ReadFile also succeeds with fewer bytes at the end of a file, so the count is compared too.
  if (!::ReadFile(file.h, &header, sizeof header, &done, nullptr) || done != sizeof header) return nullptr;
  // A prescan made with another scanner is never shown.
  if (header.scannerType != GetDeviceType()) return nullptr;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.h, &size) || !IsUsablePreviewHeader(header, uint64_t(size.QuadPart))) return nullptr;
  const DWORD bytes = static_cast<DWORD>(PreviewImageBytes(header));
  // From here on a failure has to free the block; on success it passes to the caller.
  HGLOBAL block = GlobalAllocOrWarn(owner, GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return nullptr;
  void* pixels = ::GlobalLock(block);
  const bool read = pixels && ::ReadFile(file.h, pixels, bytes, &done, nullptr) && done == bytes;
  if (pixels) ::GlobalUnlock(block);
  if (!read) {
    ::GlobalFree(block);
    return nullptr;
  }
  scanRecord.pixelsPerLine = header.pixelsPerLine;
  scanRecord.lineCount = header.lineCount;
  scanRecord.pixelType = header.pixelType;
  scanRecord.resolution = header.resolution;
  scanRecord.bitsPerSample = header.bitsPerSample;
  scanRecord.areaLeft = static_cast<uint16_t>(header.areaLeft);
  scanRecord.areaTop = static_cast<uint16_t>(header.areaTop);
  scanRecord.areaRight = static_cast<uint16_t>(header.areaRight);
  scanRecord.areaBottom = static_cast<uint16_t>(header.areaBottom);
  return block;
}
