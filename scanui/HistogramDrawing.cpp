/*
 * Paints a 256-bin histogram with GDI: the counts are divided by one whole-number step so the
 * largest fits the frame's pixel height, and the quotients become vertical lines. DrawHistogram
 * erases nothing, so old lines stay until ClearHistogramFrame runs.
 */
#include "HistogramDrawing.h"

#include <algorithm>

#include "CString.h"
#include "Gdi.h"
#include "SkinDialog.h"

namespace {
enum : UINT { IDS_HISTOGRAM_UNAVAILABLE = 1234 };
}

void DrawHistogram(CSkinDialog* window, CDC* dc, const RECT& frame, const uint32_t* counts, COLORREF colour) {
  const RECT r = {frame.left + 3, frame.top, frame.right - 3, frame.bottom};
  const uint32_t largest = *std::max_element(counts, counts + HISTOGRAM_BINS);
  const uint32_t most = std::max<uint32_t>(HISTOGRAM_MIN_EXTENT, largest);
  const uint32_t height = static_cast<uint32_t>(std::max<LONG>(1, r.bottom - r.top));
  uint32_t step = 1, extent = most;
  if (most > height) {
    // Rounded up, so the largest quotient cannot exceed height: 1000 counts over 140 pixels give
    // step 8 and a line up to 125. A largest count of 50 there keeps step 1 and extent 128.
    step = (most + height - 1) / height;
    extent = height;
  }
  const int saved = dc->SaveDC();
  window->SetDrawingMap(dc, r.left, r.top, r.right, r.bottom, HISTOGRAM_BINS, -static_cast<int>(extent),
                        MM_ANISOTROPIC);
  CPen pen(PS_SOLID, 0, colour);
  CPen* old = dc->SelectObject(&pen);
  for (int i = 0; i < HISTOGRAM_BINS; ++i) {
    const uint32_t top = std::min(counts[i] / step, extent);
    // A bin with fewer counts than step divides to zero and gets no line.
    if (!top) continue;
    dc->MoveTo(i, 2);
    dc->LineTo(i, static_cast<int>(top));
  }
  dc->SelectObject(old);
  dc->RestoreDC(saved);
}

void ClearHistogramFrame(CDC* dc, const RECT& frame) {
  CBrush white(RGB(255, 255, 255));
  CPen whitePen(PS_SOLID, 0, RGB(255, 255, 255));
  CBrush* oldBrush = dc->SelectObject(&white);
  CPen* oldPen = dc->SelectObject(&whitePen);
  dc->Rectangle(&frame);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void DrawHistogramUnavailable(CDC* dc, const RECT& frame) {
  CString text;
  if (!text.LoadString(IDS_HISTOGRAM_UNAVAILABLE)) return;
  RECT r = frame;
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, text.GetLength(), &r, DT_CENTER);
}
