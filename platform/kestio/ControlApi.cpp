// The control exports (ScannerControl.h): each takes the device lock for
// what it touches; none lets an exception out.
#include "ScannerControl.h"

#include <cstring>
#include <string>

#include "DeviceController.h"
#include "EventLog.h"
#include "SheetImage.h"

namespace {

using kest::DeviceController;
using kest::DeviceState;
using kest::SharedDevice;

// 36 inches at 300 dpi are 10800 rows, compared with the height after scaling.
constexpr uint32_t kMaxSheetRows = 36 * 300;
constexpr double kLetterWidthInches = 8.5;

// One message per thread, so a failure on one thread does not replace the text another is about to
// read. Success does not clear it; it means something only after a call has failed.
thread_local std::string lastError;

BOOL failWith(const std::string& message) {
  lastError = message;
  return FALSE;
}

// Records the reason itself when there is no device, so callers just return their failure value.
SharedDevice* device() {
  SharedDevice* d = SharedDevice::get();
  if (!d) lastError = "the scanner device cannot be opened: " + SharedDevice::lastError();
  return d;
}

// Runs work(state, controller) under the device lock; fallback when there
// is no device or the work throws.
template <typename Result, typename Work>
Result withDevice(Result fallback, Work work) {
  try {
    SharedDevice* d = device();
    if (!d) return fallback;
    // Declared before the controller, so the lock is released only after work has returned and the
    // controller is gone. The fallback's type fixes Result, which is why callers write DWORD(0) or
    // BYTE(0).
    SharedDevice::Lock lock(*d);
    DeviceController controller(*d);
    return work(d->state(), controller);
  } catch (const std::exception& e) {
    lastError = e.what();
    return fallback;
  } catch (...) {
    lastError = "unexpected failure";
    return fallback;
  }
}

// Scales, files and queues one sheet.
BOOL loadSheet(const uint8_t* rgb, uint32_t width, uint32_t height, double dpiX, double dpiY) {
  kest::RgbImage sheet = kest::scaleTo300(rgb, width, height, dpiX, dpiY);
  if (sheet.height > kMaxSheetRows) return failWith("the sheet is longer than 36 inches");
  // The sensor sees 8.5 in; paper beyond its right end is cut off.
  uint32_t keptWidth = std::min(sheet.width, kest::kSensorPixels);
  if (keptWidth != sheet.width) {
    // Closes the rows up in place. Row 0 already fits, and each later row moves towards the start,
    // so ascending order never overwrites a row still to be read. With 10 pixels cut to 8, row 1
    // moves from byte 30 to byte 24; its 24 bytes overlap the old place, hence memmove.
    for (uint32_t y = 1; y < sheet.height; ++y)
      std::memmove(&sheet.pixels[size_t(y) * keptWidth * 3],
                   &sheet.pixels[size_t(y) * sheet.width * 3], size_t(keptWidth) * 3);
    sheet.width = keptWidth;
  }
  SharedDevice* d = device();
  if (!d) return FALSE;
  uint32_t serial;
  {
    // The first lock only checks for room and takes a serial number, so the device is not held
    // while the sheet is written. A serial taken here is not handed back when the write fails.
    SharedDevice::Lock lock(*d);
    if (d->state().feederCount >= kest::kMaxSheets) return failWith("the feeder is full");
    serial = d->state().nextSheetSerial++;
  }
  std::string error;
  if (!d->sheets().write(serial, sheet.pixels.data(), sheet.width, sheet.height, error))
    return failWith(error);
  SharedDevice::Lock lock(*d);
  DeviceState& state = d->state();
  // Another caller may have filled the feeder during the write, so the room is checked again. With
  // a full feeder publish is not tried, and in either case the written sheet is discarded.
  if (state.feederCount >= kest::kMaxSheets || !d->sheets().publish(serial)) {
    d->sheets().discard(serial);
    return failWith("the sheet cannot be put into the feeder");
  }
  // The slot is added only after publish succeeded, under the same lock, so the feeder never lists
  // an unpublished sheet.
  state.feeder[state.feederCount++] = kest::SheetSlot{serial, sheet.width, sheet.height};
  return TRUE;
}

}  // namespace

extern "C" {

// A dpi of 0 means the resolution is taken from the image or, failing that, from its width.
BOOL WINAPI KestLoadSheetFile(const char* imagePath, int dpi) {
  try {
    if (!imagePath || !*imagePath) return failWith("no image file given");
    if (dpi < 0 || dpi > 4800) return failWith("the resolution must be 1 to 4800 dpi");
    kest::RgbImage image;
    std::string error;
    if (!kest::decodeImageFile(imagePath, image, error))
      return failWith(std::string("cannot decode ") + imagePath + ": " + error);
    double dpiX = dpi, dpiY = dpi;
    if (dpi == 0) {
      // 72 and 96 are what decoders report when a file states nothing.
      auto stated = [](double v) { return v >= 50 && v <= 4800 && v != 72 && v != 96; };
      // Both axes must state a usable value; one alone is not taken.
      if (stated(image.dpiX) && stated(image.dpiY)) {
        dpiX = image.dpiX;
        dpiY = image.dpiY;
      } else {
        // The image is then taken to be 8.5 inches wide: 1700 pixels give 200 dpi, used for both
        // axes.
        dpiX = dpiY = image.width / kLetterWidthInches;
      }
    }
    return loadSheet(image.pixels.data(), image.width, image.height, dpiX, dpiY);
  } catch (...) {
    return failWith("out of memory decoding the image");
  }
}

BOOL WINAPI KestLoadSheetPixels(const uint8_t* rgb, int width, int height, int dpi) {
  try {
    if (!rgb || width <= 0 || height <= 0) return failWith("no pixels given");
    if (dpi < 0 || dpi > 4800) return failWith("the resolution must be 1 to 4800 dpi");
    // Here 0 means 300 dpi; bare pixels carry no resolution to look up.
    double d = dpi ? dpi : 300;
    return loadSheet(rgb, static_cast<uint32_t>(width), static_cast<uint32_t>(height), d, d);
  } catch (...) {
    return failWith("out of memory scaling the sheet");
  }
}

// The sweep gets the state after the feeder was emptied, still under the same lock.
// SharedDevice::get() is not tested again because withDevice has already obtained the device.
void WINAPI KestEmptyFeeder(void) {
  withDevice(0, [](DeviceState& state, DeviceController& controller) {
    controller.emptyFeeder();
    SharedDevice::get()->sheets().sweep(state);
    return 0;
  });
}

int WINAPI KestSheetCount(void) {
  return withDevice(0, [](DeviceState& state, DeviceController&) {
    return static_cast<int>(state.feederCount);
  });
}

void WINAPI KestSetAttached(BOOL attached) {
  withDevice(0, [attached](DeviceState& state, DeviceController&) {
    state.attached = attached ? 1 : 0;
    return 0;
  });
}

// Returns the lines counted since the last call and restarts the count together with the new
// limit. Both happen under one lock, so no line is counted between them.
DWORD WINAPI KestDetachAfterLines(DWORD lines) {
  return withDevice(DWORD(0), [lines](DeviceState& state, DeviceController&) {
    const DWORD produced = state.scanLinesCounted;
    state.scanLinesCounted = 0;
    state.detachAtLine = lines;
    return produced;
  });
}

// Reading clears the counter, so each call reports the reads since the one before.
DWORD WINAPI KestRegisterReads(void) {
  return withDevice(DWORD(0), [](DeviceState& state, DeviceController&) {
    const DWORD reads = state.registerReads;
    state.registerReads = 0;
    return reads;
  });
}

BOOL WINAPI KestIsAttached(void) {
  return withDevice(FALSE, [](DeviceState& state, DeviceController&) {
    return state.attached ? TRUE : FALSE;
  });
}

// The bits are added with OR, so a key that is already set stays set; numbers other than 1 and 2
// do nothing.
void WINAPI KestPressKey(int key) {
  withDevice(0, [key](DeviceState& state, DeviceController&) {
    if (key == 1) state.keys |= 0x40;
    if (key == 2) state.keys |= 0x80;
    return 0;
  });
}

// Replaces the whole set of faults, so 0 turns them all off. Bits outside the three listed are
// dropped, and KestGetFaults will not show them.
void WINAPI KestSetFaults(DWORD faults) {
  withDevice(0, [faults](DeviceState& state, DeviceController&) {
    state.faults = faults & (kest::FAULT_BANKS | kest::FAULT_MOVE_STUCK | kest::FAULT_NO_LINE_DATA);
    return 0;
  });
}

DWORD WINAPI KestGetFaults(void) {
  return withDevice(DWORD(0), [](DeviceState& state, DeviceController&) {
    return DWORD(state.faults);
  });
}

void WINAPI KestReset(void) {
  withDevice(0, [](DeviceState& state, DeviceController& controller) {
    controller.powerUp();
    SharedDevice::get()->sheets().sweep(state);
    return 0;
  });
}

// A register above 0xFF gives 0, the same value as a missing device, so 0 alone does not prove
// that a register was read.
BYTE WINAPI KestPeekRegister(DWORD reg) {
  return withDevice(BYTE(0), [reg](DeviceState&, DeviceController& controller) {
    return reg > 0xFF ? BYTE(0) : BYTE(controller.peekRegister(reg));
  });
}

void WINAPI KestClearLog(void) {
  withDevice(0, [](DeviceState& state, DeviceController&) {
    kest::clearLog(state);
    return 0;
  });
}

DWORD WINAPI KestLogCount(void) {
  return withDevice(DWORD(0), [](DeviceState& state, DeviceController&) {
    return DWORD(state.logCount);
  });
}

// Either output may be null: without data its capacity is passed as 0, and without entry the
// record is not copied out. When no record can be read, entry is left untouched.
BOOL WINAPI KestGetLogEntry(DWORD index, KestLogEntry* entry, void* data, DWORD dataCapacity) {
  return withDevice(FALSE, [&](DeviceState& state, DeviceController&) {
    kest::LogRecord record;
    if (!kest::readLog(state, index, record, data, data ? dataCapacity : 0)) return FALSE;
    if (entry) {
      entry->sequence = record.sequence;
      entry->kind = record.kind;
      entry->reg = record.reg;
      entry->value = record.value;
    }
    return TRUE;
  });
}

// The count starts at 0 and stays there for a null buffer. The caller should go by the returned
// count, since it alone reports how much was read.
DWORD WINAPI KestDirectRead(void* buffer, DWORD bytes) {
  return withDevice(DWORD(0), [&](DeviceState&, DeviceController& controller) {
    uint32_t transferred = 0;
    if (buffer) controller.readBlock(PORT_LINE_DATA, static_cast<uint8_t*>(buffer), bytes, transferred);
    return DWORD(transferred);
  });
}

// The pointer refers to the calling thread's own string, and a later failure on that thread may
// invalidate it, so copy the text before making further calls.
const char* WINAPI KestLastError(void) { return lastError.c_str(); }

}  // extern "C"
