/*
 * Provides the storage steps for scan lines, which live either in one memory block or in plane
 * files. The state shared with the scan code is transferState, whose buffers or file handles must
 * be ready before lines are moved.
 */
#include "ScanBuffer.h"

#include <io.h>
#include <stdio.h>

#include <cstring>

#include "DriverSession.h"
#include "EngineStrings.h"
#include "LibraryUtils.h"
#include "ScanValues.h"
#include "TransferState.h"

namespace {
const uint32_t LARGEST_BLOCK = 0xF0000;
const uint32_t SMALL_BLOCK = 0x20000;
}  // namespace

// Each size is allocated and freed again at once, so the result is a hint and reserves nothing.
// Failures halve it: 983040, 491520, 245760, then 122880, which is below SMALL_BLOCK and is
// returned untested.
uint32_t ProbeLargestBlock(uint32_t wanted) {
  uint32_t size = wanted < LARGEST_BLOCK ? wanted : LARGEST_BLOCK;
  while (size > SMALL_BLOCK) {
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
      GlobalFree(block);
      return size;
    }
    size /= 2;
  }
  return size;
}

// A closed file, a failed seek and the end of the file all give 0.
uint32_t ReadPlaneLines(int plane, uint32_t first, uint32_t count, uint8_t* destination) {
  const int handle = transferState.planeFiles[plane].handle;
  if (handle < 0) return 0;
  const uint32_t lineBytes = uint32_t(scanRecord.pixelsPerLine) * channelsOf(scanRecord.pixelType);
  if (_lseeki64(handle, int64_t(first) * lineBytes, SEEK_SET) < 0) return 0;
  const int got = _read(handle, destination, count * lineBytes);
  return got > 0 ? uint32_t(got) : 0;
}

int CopyIntoScanBuffer(HWND window, const uint8_t* source, uint32_t total, uint32_t chunk) {
  if (chunk == 0 || chunk > total) chunk = total;
  uint8_t* target = transferState.scanBufferData;
  const bool toFile = transferState.bufferMode == BUFFER_PLANE_FILES;
  for (uint32_t done = 0; done < total;) {
    const uint32_t n = total - done < chunk ? total - done : chunk;
    if (toFile) {
      if (_write(transferState.planeFiles[0].handle, source, n) != int(n)) {
        ShowMessage(window, IDS_CANT_WRITE_WORKING_FILE, MSG_ERROR);
        return 0;
      }
    } else {
      std::memcpy(target, source, n);
      target += n;
    }
    source += n;
    done += n;
  }
  return 1;
}
