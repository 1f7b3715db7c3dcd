// The one record through which capability values cross between the engine
// and the data source. The engine owns it and rebuilds it at every
// TW_GetParameter; the data source reads and writes it through the address.
#pragma once
#include <cstdint>

#include "RecordLayout.h"

#pragma pack(push, 1)
// Packing to one byte leaves no gaps, so the two sizes differ only by the three list pointers: 98
// + 3 * 4 = 110. Both sides must be built for the same width, as every offset after resolutionList
// depends on it.
struct TwainParamBlock {
  uint16_t blockTag;
  uint16_t imageFileFormat;
  uint16_t units;
  uint16_t pixelType;
  uint16_t bitDepth;
  uint16_t bitDepthReduction;
  uint16_t halftoneIndex;
  uint16_t xferCount;
  uint16_t unused16;
  uint16_t pixelFlavor;
  uint16_t unused20;
  uint16_t resolution;
  // The current brightness and contrast are 32-bit, while the entries of their lists below are
  // 16-bit.
  int32_t brightness;
  int32_t contrast;
  uint16_t resolutionCount;
  // The counts run resolution, contrast, brightness, but the pointers below run resolution,
  // brightness, contrast. Pair them by name: matching them by position would read one list with
  // the length of the other.
  uint16_t contrastCount;
  uint16_t brightnessCount;
  uint16_t* resolutionList;
  int16_t* brightnessList;
  int16_t* contrastList;
  uint32_t unused50;
  uint32_t unused54;
  uint32_t threshold;
  uint32_t autoFeed;
  uint32_t feederEnabled;
  uint32_t feederLoaded;
  uint16_t physicalWidth;
  uint16_t physicalHeight;
  // These start at 78 in the 32-bit build and at 90 in the 64-bit one, 12 bytes later because of
  // the pointers.
  uint16_t frameLeft;
  uint16_t frameTop;
  uint16_t frameRight;
  uint16_t frameBottom;
  uint16_t layoutFlags;
  uint32_t indicators;
  uint16_t documentNumber;
  uint16_t pageNumber;
  uint16_t frameNumber;
};
#pragma pack(pop)
KEST_LAYOUT(TwainParamBlock, 98, 110);
KEST_OFFSET(TwainParamBlock, pixelFlavor, 18, 18);
KEST_OFFSET(TwainParamBlock, resolution, 22, 22);
KEST_OFFSET(TwainParamBlock, brightness, 24, 24);
KEST_OFFSET(TwainParamBlock, resolutionCount, 32, 32);
KEST_OFFSET(TwainParamBlock, resolutionList, 38, 38);
KEST_OFFSET(TwainParamBlock, brightnessList, 42, 46);
KEST_OFFSET(TwainParamBlock, contrastList, 46, 54);
KEST_OFFSET(TwainParamBlock, threshold, 58, 70);
KEST_OFFSET(TwainParamBlock, autoFeed, 62, 74);
KEST_OFFSET(TwainParamBlock, feederLoaded, 70, 82);
KEST_OFFSET(TwainParamBlock, physicalWidth, 74, 86);
KEST_OFFSET(TwainParamBlock, frameLeft, 78, 90);
KEST_OFFSET(TwainParamBlock, layoutFlags, 86, 98);
KEST_OFFSET(TwainParamBlock, indicators, 88, 100);
KEST_OFFSET(TwainParamBlock, frameNumber, 96, 108);
