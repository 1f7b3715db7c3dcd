/*
 * Runs a page from setup to the last line. The scan command turns the caller's record into the
 * device's geometry and waits for a sheet; each read call then takes a portion of the lines until
 * none remain. The position between calls lives in lineCounter, phase, pageStart and
 * geometry.linesRemaining. A wait that runs out throws DriverError through these methods, and the
 * read command first records what it has delivered.
 */
#include "DriverCommands.h"

#include <algorithm>
#include <vector>

#include "DriverError.h"
#include "KeepLine.h"
#include "ScannerDevice.h"

LONG InitCommand::Execute(ScannerDevice& device, DriverInitParams& p) {
  ScannerController& c = *device.controller;
  p.deviceType = 5;
  p.deviceFlags = 0;
  p.readyFlag = 1;
  c.SetPair8283(480);
  c.applyRestState();
  // applyRestState has just stopped the motor, so if the move-complete bit stays away, this throws
  // and the buffer test never runs.
  c.waitMotorIdle();
  const int result = c.testLineBuffer();
  p.status = static_cast<int16_t>(result < 0 ? result : 0);
  return result;
}

LONG CapabilityCommand::Execute(DriverCapabParams& p) {
  p.contrastCount = 14;
  p.brightnessCount = 201;
  p.word12 = 0;
  p.resolutionCount = 4800;
  p.word18 = 1;
  p.word20 = 1;
  p.maxResolution = 4800;
  p.word42 = 0;
  p.word44 = 9;
  p.word46 = 1;
  p.word54 = 0;
  p.unitsPerInch = 1000;
  p.maxLength = 11500;
  p.maxWidth = 8500;
  p.status = DRV_STATUS_CAPABILITIES;
  return 0;
}

LONG ScanCommand::Execute(ScannerDevice& device, DriverScanParams& p) {
  ScannerController& c = *device.controller;
  // Every page starts afresh, also after one abandoned half-way.
  device.read->Reset(device);
  c.motor->PowerOn();
  c.lamp->On();
  device.geometry = ScanGeometry::FromScanRecord(p);
  const ScanGeometry& g = device.geometry;
  // Filled in before the wait for paper, so the record holds both sizes even when no sheet comes
  // and the wait throws.
  p.pixelsPerLine = g.pixelsPerLine;
  p.lineCount = g.lineCount;
  c.waitForSheet();
  c.motor->Stop();
  c.SetVerticalMode(3);
  c.motor->Stop();
  c.loadScanMask(g);
  c.loadGammaTables();
  p.status = DRV_STATUS_SCAN_READY;
  return 1;
}

// Leaves geometry alone: if lines are still due, the next read prepares the page again and goes on
// with that count.
void ReadCommand::Reset(ScannerDevice& device) {
  lineCounter = 1;
  phase = 0;
  device.pageStart = true;
  device.controller->applyRestState();
}

void ReadCommand::preparePage(ScannerDevice& device) {
  ScannerController& c = *device.controller;
  const ScanGeometry& g = device.geometry;
  c.measureWhiteBalance(g);
  c.calibrateShading();
  c.loadScanMask(g);
  c.loadGammaTables();
  c.positionSheet(g.startLine);
  c.setScanExposure(g);
  c.StartAcquisition();
  // The length is in steps of 1/300 inch: an 11-inch area gives 3300 + 30, plus 10 here, so 3340.
  // Nothing waits for this move, because the lines are read while it runs.
  c.motor->Steps(static_cast<uint16_t>(g.motorLength + 10));
  c.motor->Go();
  c.motor->RunScan();
}

void ReadCommand::deliverLines(ScannerDevice& device, DriverReadParams& p, uint16_t n, uint16_t& kept) {
  ScannerController& c = *device.controller;
  const ScanGeometry& g = device.geometry;
  if (device.pageStart) {
    // keepLine repeats within 300 lines; n > 0 means the resolution keeps some.
    for (int guard = 0; guard < 300 && !keepLine(300, g.dpi, lineCounter + phase); ++guard) ++phase;
    device.pageStart = false;
    c.synchroniseLineStream();
    const int lead = g.colour() ? 10 * g.verticalMode : 30;
    // The lead lines all land on the same spot in the buffer and are overwritten by the first kept
    // line. They do not advance lineCounter.
    for (int i = 0; i < lead; ++i) {
      c.waitLineReady();
      c.readLine(g.lineBytes, p.buffer);
    }
  }
  std::vector<uint8_t> scratch(g.lineBytes);
  const uint16_t base = g.colour() ? g.baseDpi : 300;
  while (kept < n) {
    c.waitLineReady();
    if (keepLine(base, g.dpi, lineCounter + phase)) {
      c.readLine(g.lineBytes, p.buffer);
      // This moves the pointer in the caller's own record, which ends up behind the last kept
      // line.
      p.buffer += g.lineBytes;
      ++kept;
    } else {
      // An unwanted line must still be read, or it would come out of the port as the next one.
      c.readLine(g.lineBytes, scratch.data());
    }
    ++lineCounter;
  }
}

LONG ReadCommand::Execute(ScannerDevice& device, DriverReadParams& p) {
  ScanGeometry& g = device.geometry;
  p.linesRemaining = g.linesRemaining;
  if (g.linesRemaining == 0) Reset(device);
  // With 3300 lines left and 1000 asked for each time, the calls give 1000, 1000, 1000 and 300.
  const uint16_t n = std::min(p.linesRequested, g.linesRemaining);
  uint16_t kept = 0;
  if (n > 0) {
    try {
      if (device.pageStart) preparePage(device);
      deliverLines(device, p, n, kept);
    } catch (const DriverError&) {
      p.linesDelivered = kept;
      g.linesRemaining = static_cast<uint16_t>(g.linesRemaining - kept);
      p.linesRemaining = g.linesRemaining;
      Reset(device);
      throw;
    }
  }
  p.linesDelivered = n;
  g.linesRemaining = static_cast<uint16_t>(g.linesRemaining - n);
  p.linesRemaining = g.linesRemaining;
  if (g.linesRemaining > 0) {
    p.status = DRV_STATUS_LINES_REMAIN;
  } else {
    p.status = DRV_STATUS_PAGE_DONE;
    Reset(device);
  }
  return 1;
}
