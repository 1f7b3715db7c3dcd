// The per-transfer object that copies or enlarges the driver's lines into
// the result geometry.
#pragma once
#include <cstdint>
#include <memory>

class CLineEnlarger;

class CLineConverter {
 public:
  CLineConverter();
  ~CLineConverter();

  uint16_t bytesPerPixel = 1;
  uint16_t sourceWidth = 0;
  uint16_t sourceLines = 0;
  uint32_t sourceBytesPerLine = 0;
  uint16_t destinationWidth = 0;
  uint16_t destinationLines = 0;
  uint32_t destinationBytesPerLine = 0;
  uint16_t sourceLinesAttached = 0;
  uint16_t sourceLinesUsed = 0;
  uint16_t stepCounter = 0;
  bool enlarging = false;
  bool exhausted = true;
  uint8_t* sourceBlock = nullptr;
  std::unique_ptr<CLineEnlarger> enlarger;
};
