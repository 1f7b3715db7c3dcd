// Grey and colour pages become bilevel ones for the OCR engine through the
// colour-enhancement library Tincor32.dll.
#pragma once

// A new bilevel image of the page (the caller frees it), or -1 when the page
// is not enhanced; the page itself stays as it is.
int EnhanceColorImage(int image);
