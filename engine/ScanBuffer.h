// Small routines of the scan buffer: how much memory an image may take, and
// moving lines between memory and the plane temporary files.
#pragma once
#include <windows.h>

#include <cstdint>

// The largest block up to `wanted` (at most 983040 bytes) that can be had.
uint32_t ProbeLargestBlock(uint32_t wanted);

// Reads count lines from line `first` of plane file `plane`; gives the bytes read.
uint32_t ReadPlaneLines(int plane, uint32_t first, uint32_t count, uint8_t* destination);

// Copies a stored image into the scan buffer (or the first plane file) in
// chunks of at most `chunk` bytes. 1 when all of it went, 0 on a short write.
int CopyIntoScanBuffer(HWND window, const uint8_t* source, uint32_t total, uint32_t chunk);
