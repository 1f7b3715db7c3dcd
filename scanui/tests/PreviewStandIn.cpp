/*
 * Stands in for the preview as a plain child window and answers pixel reads from the buffer that
 * SetImage stored.
 */
#include "PreviewStandIn.h"

#include <cstring>

#include "CursorInfo.h"
#include "JobList.h"

BOOL PreviewStandIn::Create(CWnd* parent, int left, int top, int right, int bottom) {
  const char* className =
      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_APPWORKSPACE));
  const RECT r = {left, top, right, bottom};
  return CWnd::Create(className, "", WS_CHILD | WS_VISIBLE, r, parent, 0xFFFF);
}

void PreviewStandIn::SetImage(int width, int height, int pixelType, std::vector<BYTE> pixels) {
  imageWidth = width;
  imageHeight = height;
  imagePixelType = pixelType;
  image = std::move(pixels);
}

int PreviewStandIn::JobFrameToPreview(RECT* out, const ScanSettings*) {
  *out = mappedFrame;
  return imagePixelType;
}

void PreviewStandIn::ReadRegion(int y, int x, int width, BYTE* out) {
  const int bytes = imagePixelType == 1 ? 1 : 3;
  // Rows are packed without padding: with three channels and width 10, pixel 2 of row 1 starts at
  // byte (1 * 10 + 2) * 3 = 36.
  std::memcpy(out, &image[(static_cast<size_t>(y) * imageWidth + x) * bytes], static_cast<size_t>(width) * bytes);
}

void PreviewStandIn::EstimateImageSize() {
  // The leading :: reaches the free function; the bare name would find this method.
  if (currentSettings) ::EstimateImageSize(*currentSettings, &cursorInfo.sizeKB, &cursorInfo.tooLarge);
}
