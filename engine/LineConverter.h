// The per-transfer object that copies or enlarges the driver's lines into
// the result geometry.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CLineEnlarger;

class CLineConverter {
 public:
  CLineConverter();
  ~CLineConverter();

  // Fills the geometry; makes the enlarger when the destination is larger,
  // and rebuilds the tone tables while a scan has them active.
  void SetGeometry(uint32_t sourceWidth, uint32_t sourceLines, uint32_t destinationWidth,
                   uint32_t destinationLines, int bytesPerPixel);
  // The next block of driver lines.
  void Attach(uint8_t* block, uint32_t lines);
  // Up to n finished lines (packed, as they leave the pipeline) into
  // destination; gives the number written.
  int Fetch(uint8_t* destination, int n);
  int CopyLines(uint8_t* destination, int n);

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

 private:
  std::vector<uint8_t> enlarged;  // grey rows of a 1-bit result before reduction
};
