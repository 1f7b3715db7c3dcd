// The line operations between the driver's lines and what the application
// or the preview receives: 1-bit conversion, mirror, tone tables, inversion,
// and the rules that decide which of them run.
#pragma once
#include <cstdint>

struct TransferState;

int ConvertLines(uint8_t* destination, TransferState& state);
int CopyScanLines(uint8_t* destination, int count, TransferState& state);
void PostProcessLines(uint8_t* buffer, int count);

void MirrorLine(uint8_t* line);
void InvertLine(uint8_t* line);
void DitherLines(const uint8_t* source, uint8_t* destination, int width, int lines);
void ThresholdLines(const uint8_t* source, uint8_t* destination, int width, int lines);

uint16_t PixelTypeForImageType(uint16_t imageType);
void SetupMirror();
bool MirrorEnabled();
bool InvertEnabled();
bool NeedsPostProcessing();

// Reverses a packed 1-bit line of `pixels` pixels in place: pixel i goes to
// pixels - 1 - i, and the padding bits of the last byte stay at the end.
void mirrorBits(uint8_t* line, int pixels);
// Exchanges pixels of `bytesPerPixel` bytes end for end, from the indexes
// SetupMirror worked out.
void mirrorPixels(uint8_t* line, int bytesPerPixel);

// Image types 5..16 are halftones with pattern type - 4.
bool isHalftone(uint16_t imageType);
