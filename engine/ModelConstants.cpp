/*
 * Holds the scanner's optical resolution and the line delays of its three channels in globals that
 * the scan code reads. ApplyModelConstants picks them by device type, refined by the sensor
 * variant in initRecord, so that record has to be filled before the call.
 */
#include "ModelConstants.h"

#include "DriverSession.h"

uint16_t maxOpticalResolution = 300;
uint16_t channelLineDelay[3] = {0, 0, 0};
bool colourLineDelays = false;
bool reversedSensorFlag = false;

namespace {

void setDelays(uint16_t first, uint16_t second, uint16_t third) {
  channelLineDelay[0] = first;
  channelLineDelay[1] = second;
  channelLineDelay[2] = third;
  // The flag follows from the delays: 0, 0, 0 clears it, while 0, 4, 8 sets it.
  colourLineDelays = first || second || third;
}

}  // namespace

int ApplyModelConstants(uint16_t deviceType) {
  const uint16_t variant = initRecord.sensorVariant;
  reversedSensorFlag = false;
  switch (deviceType) {
    case 2:
      setDelays(0, 0, 0);
      maxOpticalResolution = 400;
      break;
    case 3:
    case 7:
      variant == 3 ? setDelays(0, 4, 8) : setDelays(0, 8, 16);
      maxOpticalResolution = 600;
      break;
    case 4:
    case 8:
      variant == 2 ? setDelays(0, 4, 8) : setDelays(0, 8, 16);
      maxOpticalResolution = 300;
      break;
    case 5:
    case 9:
      variant == 1 ? setDelays(0, 4, 8) : setDelays(0, 7, 15);
      maxOpticalResolution = 300;
      break;
    case 6:
      setDelays(16, 8, 0);
      reversedSensorFlag = true;
      maxOpticalResolution = 600;
      break;
    default:  // no model known: no delays, the resolution as it was
      setDelays(0, 0, 0);
      break;
  }
  return 0;
}
