// The scanner's controller: start-up, the hardware blocks and tables it
// owns, and the sequences the scan flow and the calibration are built from.
#pragma once
#include <memory>
#include <vector>

#include "CorrectionTables.h"
#include "HardwareBlocks.h"
#include "ScanGeometry.h"

class ScannerController : public RegisterBlock {
 public:
  enum State { READY = 0, NOT_LINKED = 1, NOT_OPENED = 2 };

  // Opens the VxD, links, sets the registers up, creates the blocks and
  // finds a line-buffer bank that passes its test. A device that does not
  // answer, or whose line buffer never reports its data, ends the start-up
  // (DriverError) at its first wait that runs out.
  void StartUp();

  State state = READY;
  bool notOpened = false;
  VxdLinkRecord link{};
  int lineBufferResult = 0;

  std::unique_ptr<LampSwitch> lamp;
  std::unique_ptr<SensorBit> sensor;
  std::unique_ptr<MotorControl> motor;
  std::unique_ptr<PixelMaskTable> mask;
  std::unique_ptr<LookupTables> lookup;
  std::unique_ptr<OffsetShadingTable> offset;
  std::unique_ptr<GainShadingTable> gain;

  // Hardware sequences.
  int testLineBuffer();
  void applyRestState();
  void positionSheet(uint16_t startLine);
  void waitForSheet();
  void waitLineReady();
  // A stopped motor reports its move complete; one that never does is stuck.
  void waitMotorIdle();
  void synchroniseLineStream();
  void drainLineStream();
  // Reads one line of the stream; a device that does not answer is an
  // error (the buffer would otherwise keep the lines read before).
  void readLine(uint32_t bytes, void* buffer);

  // Calibration and tables, run at the first read of every page.
  void resetTables();
  void measureWhiteBalance(const ScanGeometry& g);
  void balanceWhite(const std::vector<uint32_t>& averagedLine);
  void calibrateShading();
  void loadScanMask(const ScanGeometry& g);
  void loadGammaTables();
  void setScanExposure(const ScanGeometry& g);
  uint32_t lastGainDifferences = 0;

  // Line measurement: k lines averaged per byte position.
  std::vector<uint32_t> measureLines(uint16_t steps, int k, bool lampOffAfterStart);

 private:
  void moveAndWait(uint16_t steps);
  // A register bit; a device that answers no request is an error, not a
  // bit that reads 0.
  bool answeredBit(uint32_t reg, uint8_t mask);
  void waitBit(uint32_t reg, uint8_t mask, bool set, uint32_t timeoutMs, int16_t error);
};

// Table maps used by the calibration.
uint8_t darkMap(uint32_t i);
uint8_t whiteMap(uint32_t i);
uint16_t gainFraction(uint32_t white, uint8_t offset);
uint8_t frontEndGainIndex(uint32_t brightestBinMean);
