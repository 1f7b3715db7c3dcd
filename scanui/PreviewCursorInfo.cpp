// What the preview tells about the point under the cursor: its place on
// the bed in the ruler's unit, the loupe around it and its colour; and the
// black- and white-point picks that take a colour as shadow or highlight.
#include <algorithm>
#include <cstring>

#include "IniSettings.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "LinePipeline.h"
#include "PreviewWnd.h"
#include "ScannerDialog.h"

namespace {

enum : UINT { IDS_PREVIEW_OTHER_MODE = 1201, IDS_SHADOW_ABOVE_HIGHLIGHT = 1221, IDS_HIGHLIGHT_BELOW_SHADOW = 1222 };

}  // namespace

// Copies a square of image pixels around window point (x, y) into loupe, packed row after row with
// n pixels to a row, so the row length changes with scale. Without an image, or when its memory
// cannot be locked, the loupe is all zero.
void CPreviewWnd::FillLoupe(int x, int y, int scale) {
  if (!hasImage()) {
    std::memset(loupe, 0, sizeof loupe);
    return;
  }
  const PreviewImageRecord& rec = *active;
  const int n = std::min(5 * scale, 25);
  const int bpp = rec.bytesPerPixel;
  // The square starts half its side before the pixel under the cursor: with x 100, zoom 2 and
  // scale 1 it covers columns 48 to 52, with 50 in the middle.
  const int x0 = x / zoom - (scale * 5) / 2, y0 = y / zoom - (scale * 5) / 2;
  const uint8_t* p = static_cast<const uint8_t*>(::GlobalLock(rec.image));
  if (!p) {
    std::memset(loupe, 0, sizeof loupe);
    return;
  }
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int px = x0 + c, py = y0 + r;
      BYTE* out = loupe + (r * n + c) * bpp;
      // Near the image's edge part of the square lies outside; those pixels become zero rather
      // than being read from beyond the image memory.
      if (px < 0 || py < 0 || px >= rec.width || py >= rec.height)
        std::memset(out, 0, bpp);
      else
        std::memcpy(out, p + (size_t(py) * rec.width + px) * bpp, bpp);
    }
  }
  ::GlobalUnlock(rec.image);
}

void CPreviewWnd::UpdateCursorInfo(int x, int y) {
  // The record is read before FillLoupe tests for an image, so active must point to a record
  // whenever this is called.
  const PreviewImageRecord& rec = *active;
  cursorInfo.pixelType = rec.pixelType;
  cursorInfo.bitsPerPixel = static_cast<int16_t>(rec.bytesPerPixel * 8);
  const float w = float(std::max(1, int(rec.width))), h = float(std::max(1, int(rec.height)));
  const float z = float(zoom);
  const float aw = float(rec.area.right - rec.area.left), ah = float(rec.area.bottom - rec.area.top);
  const int unit = UsableUnit(theIniSettings.GetRuler());
  if (unit == UNIT_PIXEL) {
    // Preview pixels are turned into pixels of the coming scan: at a preview resolution of 75,
    // zoom 1 and a scan resolution of 300, x = 74 gives 75 / 75 * 300 = 300. Without current
    // settings both coordinates are 0.
    const float dpi = float(std::max(1, int(rec.resolution))) * z;
    const float scan = currentSettings ? float(currentSettings->resolution) : 0.0f;
    cursorInfo.x = float(x + 1) / dpi * scan;
    cursorInfo.y = float(y + 1) / dpi * scan;
  } else {
    // The area is in thousandths of an inch and k is the number of units in an inch. For an area 0
    // to 8500 wide, 850 pixels across at zoom 1, x = 425 gives 4.25 inches plus the fixed 0.005.
    const float k = unit == UNIT_CM ? 2.54f : unit == UNIT_MM ? 25.4f : unit == UNIT_POINT ? 72.0f : 1.0f;
    cursorInfo.x = (rec.area.left / 1000.0f) * k + float(x) * (aw / 1000.0f * k) / (w * z) + 0.005f * k;
    cursorInfo.y = (rec.area.top / 1000.0f) * k + float(y) * (ah / 1000.0f * k) / (h * z) + 0.005f * k;
  }
  cursorInfo.red = cursorInfo.green = cursorInfo.blue = 0;
  FillLoupe(x, y, loupeScale);
  // Refers to the window's own buffer, so the next FillLoupe also changes what this shows.
  cursorInfo.loupe = loupe;
  cursorInfo.zoomPercent = ZoomPercent(zoom);
  BYTE taken[75];
  const int bytes = rec.pixelType == PIXEL_TYPE_RGB ? 75 : 25;
  std::memcpy(taken, loupe, bytes);
  // The low byte of a COLORREF is its red part; it fills every channel, so outside the image the
  // reported colour is a gray. The loupe itself is left as it is.
  if (cursorInfo.outside) std::memset(taken, ::GetSysColor(COLOR_WINDOW) & 0xFF, bytes);
  if (bytes == 75) {
    cursorInfo.red = taken[36];
    cursorInfo.green = taken[37];
    cursorInfo.blue = taken[38];
  } else {
    cursorInfo.red = cursorInfo.green = cursorInfo.blue = taken[12];
  }
}

// Returns 0 when no pixel could be taken, and 1 once one was read, even if its level was then
// refused. A tool other than the black point counts as the white point.
int CPreviewWnd::PickPoint(int which, POINT point) {
  if (!hasImage() || !currentSettings) return 0;
  const PreviewImageRecord& rec = *active;
  HWND owner = GetParent() ? GetParent()->m_hWnd : nullptr;
  if (rec.pixelType != PixelTypeForImageType(currentSettings->imageType)) {
    ShowMessage(owner, IDS_PREVIEW_OTHER_MODE, MSG_ERROR);
    return 0;
  }
  // Takes off the ruler's thickness, adds the scroll position and divides by the zoom: with a
  // ruler of 17, visible.left 40 and zoom 2, point.x 77 is image column (77 - 17 + 40) / 2 = 50.
  const int px = (point.x - ::GetSystemMetrics(SM_CXHSCROLL) + rec.visible.left) / zoom;
  const int py = (point.y - ::GetSystemMetrics(SM_CYVSCROLL) + rec.visible.top) / zoom;
  if (px < 0 || py < 0 || px >= rec.width || py >= rec.height) return 0;
  CScannerDialog* d = dialog();
  const int channel = d ? d->GetShadowChannel() : 0;
  // The scan's own value at the point, before the levels, curves and other
  // corrections the shown image went through: a pick then does not depend
  // on the picks before it.
  BYTE v[3] = {0, 0, 0};
  if (!ReadRegion(px, py, 1, 1, v)) return 0;
  ScanSettings& s = *currentSettings;
  const bool black = which == PREVIEW_TOOL_BLACK_POINT;
  bool refused = false;
  if (rec.pixelType != PIXEL_TYPE_RGB) {
    refused = black ? v[0] >= s.highlight[0] : v[0] <= s.shadow[0];
    if (!refused) (black ? s.shadow : s.highlight)[0] = v[0];
  } else if (channel == 0) {
    // The three channels are tested before one is written, so a refused pick never leaves them
    // half changed. Equal levels are refused too: a red of 200 cannot become the shadow while the
    // red highlight is 200. The master level at index 0 is not touched.
    for (int c = 0; c < 3; ++c) refused = refused || (black ? v[c] >= s.highlight[c + 1] : v[c] <= s.shadow[c + 1]);
    if (!refused)
      for (int c = 0; c < 3; ++c) (black ? s.shadow : s.highlight)[c + 1] = v[c];
  } else if (channel >= 1 && channel <= 3) {
    const BYTE component = v[channel - 1];
    refused = black ? component >= s.highlight[channel] : component <= s.shadow[channel];
    if (!refused) (black ? s.shadow : s.highlight)[channel] = component;
  }
  if (refused) {
    ShowMessage(owner, black ? IDS_SHADOW_ABOVE_HIGHLIGHT : IDS_HIGHLIGHT_BELOW_SHADOW, MSG_ERROR);
    return 1;
  }
  if (d) {
    d->OnPointPicked();
    // The panel shows the picked level at once, not when next shown.
    if (d->shadowWindow && d->shadowWindow->Exists()) d->shadowWindow->ShowPickedLevels();
    d->ShowWindow(SW_SHOW);
  }
  Refresh(FALSE);
  return 1;
}
