// What the scanner model fixes: its optical resolution and how far apart
// its sensor's colour lines lie.
#pragma once
#include <cstdint>

extern uint16_t maxOpticalResolution;
extern uint16_t channelLineDelay[3];  // lines at the optical resolution
extern bool colourLineDelays;         // colour lines must be re-aligned
extern bool reversedSensorFlag;

// From the device type and the init record's sensor variant; gives 0.
int ApplyModelConstants(uint16_t deviceType);
