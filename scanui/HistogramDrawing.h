// The level histograms of the Shadow/Highlight and Threshold windows: 256
// bins drawn as vertical lines across a frame, scaled to the largest count
// but never against less than 128.
#pragma once
#include <windows.h>

#include <cstdint>

class CSkinDialog;
class CDC;

enum : int { HISTOGRAM_BINS = 256, HISTOGRAM_MIN_EXTENT = 128 };
// The block ComputeHistogram fills: master, then red, green and blue.
enum : int { HISTOGRAM_BLOCK = 4 * HISTOGRAM_BINS };

// Fills the frame white, pen and brush.
void ClearHistogramFrame(CDC* dc, const RECT& frame);
// Draws counts[0..255] in the pen colour inside frame shrunk by 3 pixels
// left and right.
void DrawHistogram(CSkinDialog* window, CDC* dc, const RECT& frame, const uint32_t* counts, COLORREF colour);
// String 1234 centred in the frame: the preview's type is not the job's.
void DrawHistogramUnavailable(CDC* dc, const RECT& frame);
