// The preview's work files "PREV.SRC" (the last prescan, or the blank page
// made when none could be read) and "PREV.IMP" (written with a blank page):
// a 64-byte header and the unpadded top-down rows.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "DriverParams.h"
#include "RecordLayout.h"

enum : UINT { IDS_PREVIEW_SOURCE_FILE = 3004, IDS_PREVIEW_IMAGE_FILE = 3006 };

#pragma pack(push, 1)
struct PreviewFileHeader {
  char title[32];  // the library's title, NUL-terminated; not checked on reading
  uint32_t headerSize;
  uint16_t scannerType;
  uint16_t pixelType;
  uint16_t bitsPerSample;
  uint16_t resolution;
  uint32_t areaLeft;  // thousandths of an inch
  uint32_t areaTop;
  uint32_t areaRight;
  uint32_t areaBottom;
  uint16_t pixelsPerLine;
  uint16_t lineCount;
};
#pragma pack(pop)
KEST_LAYOUT(PreviewFileHeader, 64, 64);
KEST_OFFSET(PreviewFileHeader, headerSize, 32, 32);
KEST_OFFSET(PreviewFileHeader, scannerType, 36, 36);
KEST_OFFSET(PreviewFileHeader, resolution, 42, 42);
KEST_OFFSET(PreviewFileHeader, areaLeft, 44, 44);
KEST_OFFSET(PreviewFileHeader, areaBottom, 56, 56);
KEST_OFFSET(PreviewFileHeader, pixelsPerLine, 60, 60);
KEST_OFFSET(PreviewFileHeader, lineCount, 62, 62);

// The header of the scan record's image, made by a scanner of deviceType.
PreviewFileHeader MakePreviewHeader(const DriverScanParams& scan, uint16_t deviceType);
// The bytes of the rows the header describes (up to 65535 x 65535 x 3, so
// counted in 64 bits).
uint64_t PreviewImageBytes(const PreviewFileHeader& header);
// Whether a header read from a file of fileSize bytes describes an image
// the preview can show: the header size, one or three 8-bit channels, rows
// and columns, an area, all its rows present, and few enough bytes for one
// block and one read.
bool IsUsablePreviewHeader(const PreviewFileHeader& header, uint64_t fileSize);
// The work folder and the file name of string id.
std::string PreviewWorkFilePath(UINT nameId);

// Replaces the work file with the header of the scan record and the image;
// message 1002 (owned by owner), and the old file as it was, when not all
// of it was written.
bool SaveWorkFile(HWND owner, UINT nameId, const uint8_t* pixels);
// "PREV.SRC" into a new movable block, its geometry into the scan record;
// null when the file is missing, of another scanner type, unusable or short.
HGLOBAL LoadWorkFile(HWND owner);
