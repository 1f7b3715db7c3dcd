// The running scan's result geometry, counters, buffers and plane files:
// one instance, shared by the scan control, the transfers and the line
// pipeline.
#pragma once
#include <windows.h>

#include <cstdint>

enum TransferKind : uint16_t { TRANSFER_MEMORY = 0, TRANSFER_NATIVE = 1, TRANSFER_FILE = 2 };
enum BufferMode : uint16_t { BUFFER_MEMORY = 1, BUFFER_PLANE_FILES = 2 };

// A plane temporary file: a runtime file descriptor, -1 while closed.
struct PlaneFile {
  int handle = -1;
  char name[MAX_PATH] = {};
};

struct TransferState {
  uint16_t transferDone = 1;
  uint32_t linesDelivered = 0;  // also the current line of the page
  uint16_t transferPixelType = 0;
  // Sizes are 32-bit: an enlarged colour line passes 65535 bytes.
  uint32_t linePixels = 0;
  uint32_t imageLines = 0;
  uint32_t lineSamples = 0;
  uint32_t imageWidth = 0;
  uint16_t bitsPerPixel = 0;
  uint16_t transferKind = TRANSFER_MEMORY;
  HGLOBAL planeBlock = nullptr;
  uint16_t readAtOnce = 0;
  uint16_t transferStarted = 0;
  uint16_t fromMemory = 0;
  uint16_t planar = 0;
  uint32_t linesPerBlock = 0;
  uint32_t linesFetched = 0;
  uint16_t bufferMode = BUFFER_MEMORY;
  uint32_t blockBytes = 0;
  uint8_t* planes[3] = {};
  PlaneFile planeFiles[3];
  HGLOBAL imageBuffer = nullptr;
  uint8_t* imageBufferData = nullptr;
  HGLOBAL scanBuffer = nullptr;
  uint8_t* scanBufferData = nullptr;
  HGLOBAL enlargingReserve = nullptr;
  uint8_t* enlargingReserveData = nullptr;
  HGLOBAL secondBuffer = nullptr;  // colour line re-alignment of a stored image
  bool toneTablesLocked = false;

  // Read by the line pipeline.
  bool preview = false;         // the preview is being scanned or reprocessed
  uint8_t* readPosition = nullptr;  // next line to copy out of the scan buffer
  bool postProcess = false;     // the pipeline's post-processing runs on each line
};

extern TransferState transferState;
