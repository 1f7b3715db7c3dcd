// The image operations of the Fax Enhancement dialog, on 1-bit pages of
// the image library: skew detection, de-skewing and speck cleaning. Each
// returns a new image and leaves its input as it was.
#pragma once

// The skew of the text lines in degrees (positive: a line's right end is
// higher than its left end); 0 for a page that is not 1-bit or when the
// skew is below a tenth of a degree.
double DetectSkew(int image);
// The page turned by -angle degrees about its middle: a new image, or -1.
int Deskew(int image, double angle);
// The page through a 3 x 3 filter: a pixel becomes white when the weighted
// white of its neighbourhood exceeds threshold (0 to 20); a new image, or -1.
int CleanImage(int image, int threshold);

// The filter on a monochrome bitmap's rows of rowBytes bytes each (white
// bits set), in place; the first and last row and byte stay as they are.
void FilterRows(unsigned char* rows, int rowBytes, int height, int threshold);
