/*
 * Brings the scanner up and supplies the motor, wait and line-stream sequences that the commands
 * combine. StartUp must run first, because it creates the blocks the other methods use. Every wait
 * ends in waitBit, which turns a missing bit or a silent device into a DriverError.
 */
#include "ScannerController.h"

#include "DeviceWait.h"
#include "DriverError.h"
#include "DriverSettings.h"

namespace {
const uint32_t LINE_BUFFER_BYTES = 7600;
const uint16_t REST_EXPOSURE = 2816;
}  // namespace

void ScannerController::StartUp() {
  const bool opened = OpenVxd();
  notOpened = !opened;
  SetBits(REG_CONTROL, 0x80);
  if (!opened) {
    state = NOT_OPENED;
  } else {
    link = VxdLinkRecord{};
    if (!DetectScanner(&link) || link.linked == 0) {
      state = NOT_LINKED;
    } else {
      state = READY;
      SetBits(REG_CONTROL, 0x80);
      SetSensorMode(SENSOR_300_DPI);
      SetPair8283(512);
      SetBits(REG_CONTROL, 0x40);
      SetBits(REG_FRONT_END_INDEX, 0x02);
      WriteRegister(REG_93, 193);
      SetBits(REG_FRONT_END_INDEX, 0x01);
      WriteFrontEnd(FE_CONFIGURATION, 69);
      WriteFrontEnd(FE_7, 0);
      for (uint8_t select : {0, 64, 128}) {
        WriteFrontEnd(FE_CHANNEL, select);
        WriteFrontEnd(FE_OFFSET, 0);
        WriteFrontEnd(FE_GAIN, 0);
      }
      WriteRegister(REG_81, 0);
    }
  }
  // Created in every state, even without a link, so later calls find no null block. The buffer
  // test below already needs the motor.
  lamp = std::make_unique<LampSwitch>();
  sensor = std::make_unique<SensorBit>();
  motor = std::make_unique<MotorControl>();
  mask = std::make_unique<PixelMaskTable>();
  lookup = std::make_unique<LookupTables>();
  offset = std::make_unique<OffsetShadingTable>();
  gain = std::make_unique<GainShadingTable>();
  SetBits(REG_MOTOR, 0x80);
  // Tries banks 192, 128, 64 and 0 and stays on the first without differences. If none passes,
  // bank 0 remains selected and lineBufferResult holds its count.
  for (int n = 3; n >= 0; --n) {
    WriteRegister(REG_LINE_BUFFER_BANK, static_cast<uint8_t>(n * 64));
    lineBufferResult = testLineBuffer();
    if (lineBufferResult == 0) break;
  }
}

int ScannerController::testLineBuffer() {
  std::vector<uint8_t> pattern(LINE_BUFFER_BYTES), readBack(LINE_BUFFER_BYTES);
  int differing = 0;
  for (int pass = 0; pass < 3; ++pass) {
    // The first two patterns drive every bit both ways; the third changes with the position, so
    // shifted data shows up too.
    for (uint32_t i = 0; i < LINE_BUFFER_BYTES; ++i)
      pattern[i] = pass == 0 ? 0x55 : pass == 1 ? 0xAA : static_cast<uint8_t>(i);
    motor->Stop();
    StartAcquisition();
    WriteBlock(PORT_LINE_BUFFER_WRITE, LINE_BUFFER_BYTES, pattern.data());
    StartAcquisition();
    // A buffer that never reports its data is a device that gives no lines:
    // no other bank nor pass would fare better, so the first wait that runs
    // out ends the test and whatever runs it.
    waitLineReady();
    // Filled with a wrong value so that a read bringing nothing cannot pass: in the first pass
    // 0xAA stands against 0x55, and all 7600 bytes count as differing.
    readBack.assign(LINE_BUFFER_BYTES, static_cast<uint8_t>(~pattern[0]));
    ReadBlock(PORT_LINE_DATA, LINE_BUFFER_BYTES, readBack.data());
    for (uint32_t i = 0; i < LINE_BUFFER_BYTES; ++i) differing += readBack[i] != pattern[i];
  }
  if (differing) MessageBeep(0xFFFFFFFF);
  return differing;
}

void ScannerController::applyRestState() {
  motor->Stop();
  motor->PowerOn();
  motor->Forward(false);
  for (int c = 1; c <= 3; ++c) SetExposure(c, REST_EXPOSURE);
  SetBits(REG_MOVE, 0x40);
}

void ScannerController::moveAndWait(uint16_t steps) {
  motor->Stop();
  motor->PowerOn();
  motor->Forward(true);
  motor->Steps(steps);
  motor->Go();
  // The run mode comes last, when direction and step count are already set. If the wait then times
  // out, feed mode is still on; for a read, ReadCommand::Reset stops the motor.
  motor->RunFeed();
  waitBit(REG_MOVE, 0x04, true, DriverSettings::current.deviceTimeoutMs, DRIVER_ERROR_NO_RESPONSE);
}

void ScannerController::positionSheet(uint16_t startLine) {
  moveAndWait(20);
  moveAndWait(startLine);
}

void ScannerController::waitForSheet() {
  // The bit clears when a sheet is present. An empty feeder gives the no-paper code, a silent
  // device still the no-response code.
  waitBit(REG_SENSOR, 0x04, false, DriverSettings::current.paperTimeoutMs, DRIVER_ERROR_NO_PAPER);
}

void ScannerController::waitMotorIdle() {
  waitBit(REG_MOVE, 0x04, true, DriverSettings::current.deviceTimeoutMs, DRIVER_ERROR_NO_RESPONSE);
}

void ScannerController::waitLineReady() {
  waitBit(REG_LINE_STATUS, 0x01, false, DriverSettings::current.deviceTimeoutMs, DRIVER_ERROR_NO_RESPONSE);
}

void ScannerController::synchroniseLineStream() {
  // Without this wait, a stream that has not begun would look drained at once.
  waitLineReady();
  drainLineStream();
}

void ScannerController::drainLineStream() {
  uint8_t byte;
  const DWORD start = GetTickCount();
  for (;;) {
    // A set bit means no data is waiting, the opposite of what waitLineReady looks for.
    if (answeredBit(REG_LINE_STATUS, 0x01)) return;
    readLine(1, &byte);
    // Bounds the drain if data keeps coming as fast as it is read. The unsigned difference stays
    // right when the tick count wraps.
    if (GetTickCount() - start >= DriverSettings::current.deviceTimeoutMs)
      throw DriverError{DRIVER_ERROR_NO_RESPONSE};
  }
}

void ScannerController::readLine(uint32_t bytes, void* buffer) {
  uint32_t transferred = 0;
  if (!ReadBlockAnswered(PORT_LINE_DATA, bytes, buffer, &transferred)) throw DriverError{DRIVER_ERROR_NO_RESPONSE};
}

bool ScannerController::answeredBit(uint32_t reg, uint8_t bitMask) {
  uint8_t value = 0;
  // A device that is gone answers no request: waiting longer brings nothing.
  if (!ReadRegisterAnswered(reg, &value)) throw DriverError{DRIVER_ERROR_NO_RESPONSE};
  return (value & bitMask) != 0;
}

void ScannerController::waitBit(uint32_t reg, uint8_t bitMask, bool set, uint32_t timeoutMs,
                                int16_t error) {
  // The check itself throws when the device does not answer, so that ends the wait at once instead
  // of using up timeoutMs.
  if (!WaitForDevice(timeoutMs, [&] { return answeredBit(reg, bitMask) == set; })) throw DriverError{error};
}
