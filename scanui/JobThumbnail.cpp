/*
 * Draws the scan frame of a job's preview, shrunk or enlarged to fit a thumbnail with its
 * proportions kept. DrawJobThumbnail reads the preview pixels through the owner, has the display
 * library paint them on an offscreen canvas, then stretches that canvas to the rectangle
 * ThumbnailPlace works out and fills the rest with gray bands. Each FALSE return comes before dc
 * is touched, so the target then keeps its old content.
 */
#include "JobThumbnail.h"

#include <algorithm>
#include <vector>

#include "DisplayLibrary.h"
#include "JobWindowOwner.h"

namespace {

const COLORREF bandColour = RGB(192, 192, 192);

// A memory DC with a bitmap of the given size, compatible with dc.
class OffscreenCanvas {
 public:
  // The bitmap is made from dc, not from the new memory DC, which starts with a monochrome bitmap
  // and would yield a monochrome one.
  OffscreenCanvas(HDC dc, int width, int height)
      : dc_(::CreateCompatibleDC(dc)), bitmap_(::CreateCompatibleBitmap(dc, width, height)) {
    if (dc_ && bitmap_) old_ = ::SelectObject(dc_, bitmap_);
  }
  // The old bitmap goes back first, since a bitmap still selected into a DC cannot be deleted.
  ~OffscreenCanvas() {
    if (old_) ::SelectObject(dc_, old_);
    if (bitmap_) ::DeleteObject(bitmap_);
    if (dc_) ::DeleteDC(dc_);
  }
  bool ready() const { return old_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_ = nullptr;
};

void fillBand(HDC dc, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  HPEN pen = ::CreatePen(PS_SOLID, 0, bandColour);
  HBRUSH brush = ::CreateSolidBrush(bandColour);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  ::Rectangle(dc, left, top, right, bottom);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
}

}  // namespace

// The smaller of the two ratios makes both sides fit, and the spare space is halved: a 400 by 200
// frame in a 100 by 100 target has scale 0.25, is drawn 100 by 50 and starts 25 below the top. The
// frame's sides must not be zero, as they are divisors; DrawJobThumbnail checks that beforehand.
RECT ThumbnailPlace(const RECT& target, int frameWidth, int frameHeight) {
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  const float scale = std::min(static_cast<float>(width) / static_cast<float>(frameWidth),
                               static_cast<float>(height) / static_cast<float>(frameHeight));
  const int drawnWidth = static_cast<int>(static_cast<float>(frameWidth) * scale);
  const int drawnHeight = static_cast<int>(static_cast<float>(frameHeight) * scale);
  const int left = target.left + (width - drawnWidth) / 2;
  const int top = target.top + (height - drawnHeight) / 2;
  return RECT{left, top, left + drawnWidth, top + drawnHeight};
}

// Only the frame's part of the preview is rendered, at its own size, into
// a canvas of its own; from there it is stretched into the thumbnail. Parts
// of the frame beyond the preview image stay band-gray.
BOOL DrawJobThumbnail(HDC dc, const RECT& target, JobWindowOwner& owner, const ScanSettings& settings) {
  RECT frame;
  const int pixelType = owner.GetPreviewFrame(&frame, &settings);
  // A preview of another pixel type would not match the bytes per pixel taken from the settings
  // below.
  if (!pixelType || pixelType != settings.pixelType) return FALSE;
  const int frameWidth = frame.right - frame.left;
  const int frameHeight = frame.bottom - frame.top;
  if (frameWidth <= 0 || frameHeight <= 0 || target.right <= target.left || target.bottom <= target.top)
    return FALSE;
  const DisplayEntries* display = GetDisplayEntries();
  if (!display) return FALSE;

  OffscreenCanvas canvas(dc, frameWidth, frameHeight);
  if (!canvas.ready()) return FALSE;
  fillBand(canvas.dc(), 0, 0, frameWidth, frameHeight);
  const SIZE image = owner.PreviewImageSize();
  RECT inside;
  const RECT whole = {0, 0, image.cx, image.cy};
  if (::IntersectRect(&inside, &frame, &whole)) {
    const int bytes = channelsOf(settings.pixelType);
    const int width = inside.right - inside.left;
    const int height = inside.bottom - inside.top;
    // Rows are packed without padding, width * bytes apart, in the order they are read.
    std::vector<uint8_t> lines(static_cast<size_t>(width) * height * bytes);
    for (int y = 0; y < height; ++y)
      owner.ReadPreviewRegion(inside.top + y, inside.left, width,
                              &lines[static_cast<size_t>(y) * width * bytes]);
    if (display->prepare(static_cast<uint16_t>(bytes * 8), width, height, lines.data())) {
      // Where the image part starts on the canvas: a frame whose left is -10 gives inside.left 0
      // and origin.x 10, leaving ten gray columns.
      const POINT origin = {inside.left - frame.left, inside.top - frame.top};
      const POINT scroll = {0, 0};
      const RECT destination = {0, 0, width, height};
      display->draw(canvas.dc(), &origin, &scroll, &destination, 1);
      // Called only after prepare succeeded; if that fails, the thumbnail is plain gray and the
      // result still TRUE.
      display->finish();
    }
  }

  const RECT place = ThumbnailPlace(target, frameWidth, frameHeight);
  const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchBlt(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, canvas.dc(), 0, 0,
               frameWidth, frameHeight, SRCCOPY);
  ::SetStretchBltMode(dc, oldMode);
  // Equal left edges put the bands above and below, otherwise they go at the sides. On an exact
  // fit both are empty and fillBand skips them.
  if (place.left == target.left) {
    fillBand(dc, target.left, target.top, target.right, place.top);
    fillBand(dc, target.left, place.bottom, target.right, target.bottom);
  } else {
    fillBand(dc, target.left, target.top, place.left, target.bottom);
    fillBand(dc, place.right, target.top, target.right, target.bottom);
  }
  return TRUE;
}
