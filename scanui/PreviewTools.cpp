// The preview's mouse tools and keys: the frame tool (new frame, move,
// resize, pick another job, Shift adds a job), zoom in and out, and the
// black- and white-point picks.
#include <algorithm>

#include "JobList.h"
#include "PreviewFrames.h"
#include "PreviewWnd.h"
#include "ScannerDialog.h"
#include "WaitCursor.h"

namespace {

// PreviewWnd.cpp takes the ruler thickness from the same two system metrics. The two copies have
// to agree, or the cursor positions and drag limits worked out here no longer match where the
// image lies.
int rulerX() { return ::GetSystemMetrics(SM_CXHSCROLL); }
int rulerY() { return ::GetSystemMetrics(SM_CYVSCROLL); }

// Four zero edges mean that there is no frame. ::IsRectEmpty would not do, because a frame just
// begun by a press is a point such as {90, 40, 90, 40}, which has no area but counts as a frame.
bool isEmpty(const RECT& r) { return !r.left && !r.top && !r.right && !r.bottom; }

// The drag may run in any direction: (50, 80) and (20, 90) give left 20, top 80, right 50, bottom
// 90.
RECT normalised(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Right and bottom count as inside, unlike in ::PtInRect, because imageRect ends on the last
// visible column and row.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

// The black- and white-point picks leave previousTool alone, so the destructor can save the frame
// or zoom tool that was in use before them.
void CPreviewWnd::SetTool(int t) {
  tool = t;
  if (t == PREVIEW_TOOL_FRAME || t == PREVIEW_TOOL_ZOOM_IN || t == PREVIEW_TOOL_ZOOM_OUT)
    previousTool = t;
  else if (t != PREVIEW_TOOL_BLACK_POINT && t != PREVIEW_TOOL_WHITE_POINT)
    setClassCursor(frameCursor);
}

// Called on mouse moves, so that the Shift key reaches OnKeyDown without a click first. The test
// on the active window keeps a passing pointer from pulling the focus out of another window.
void CPreviewWnd::TakeFocus() {
  CWnd* parent = GetParent();
  if (parent && ::GetActiveWindow() == parent->m_hWnd) SetFocus();
}

// Scales the frame from zoomed preview pixels to scan pixels. With a preview resolution of 50,
// zoom 2 and a scan resolution of 300, the factor is 300 / 100 = 3, so a frame from 0 to 199 (200
// columns) gives 600. Without settings or a preview resolution both results are 0.
void CPreviewWnd::GetFrameSizeInPixels(int* w, int* h) const {
  const float preview = float(active->resolution) * zoom;
  const float factor = preview > 0 && currentSettings ? float(currentSettings->resolution) / preview : 0.0f;
  *w = int(float(frameClient.right - frameClient.left + 1) * factor);
  *h = int(float(frameClient.bottom - frameClient.top + 1) * factor);
}

void CPreviewWnd::OnLButtonDown(UINT flags, CPoint point) {
  Default();
  if (!hasImage()) return;
  if (!inside(imageRect, point)) {
    // OnMouseMove does nothing while this is set, and OnLButtonUp only clears it, so a press on a
    // ruler cannot turn into a drag.
    clickOutside = 1;
    return;
  }
  clickOutside = 0;
  dragging = 1;
  // With the capture, moves beyond the window still arrive; OnMouseMove turns those past the image
  // edge into scrolling.
  SetCapture();
  CScannerDialog* d = dialog();
  switch (tool) {
    case PREVIEW_TOOL_FRAME: {
      bool newFrame = false;
      if (zone == ZONE_NONE && !(flags & MK_SHIFT)) {
        if (!isEmpty(frameClient)) {
          // Job frames are stored in scanner area units, so the click is mapped to them before the
          // lookup.
          const POINT at = ClientToArea(point);
          CJobFile* job = theJobList ? theJobList->JobAtPoint(at.x, at.y) : nullptr;
          if (job) {
            // The press now belongs to the picked job: OnMouseMove ignores moves, and OnLButtonUp
            // skips storing a frame. dragging stays set so that OnLButtonUp gets as far as
            // clearing this flag.
            jobPicked = 1;
            if (d) d->SwitchToJob(job, 0, 1);
            return;
          }
        }
        newFrame = true;
      } else if (zone == ZONE_NONE) {
        if (d && currentSettings) {
          d->AddJob(currentSettings);
          d->UpdateToneButtonTip();
          d->EnableToneButtons();
        }
        newFrame = true;
      }
      if (newFrame) {
        // The new frame starts as a single point with zone still ZONE_NONE; moveDrag chooses the
        // corner at the first move. If no move follows, OnLButtonUp finds no width and goes back
        // to the stored frame.
        frameClient = RECT{point.x, point.y, point.x, point.y};
        anchor = point;
        break;
      }
      const RECT& f = frameClient;
      // The anchor is the corner that stays put. An edge gets a corner too, and moveDrag fixes the
      // other coordinate: for ZONE_LEFT the anchor is bottom right and p.y is set to the frame's
      // top, so only the left edge moves.
      switch (zone) {
        case ZONE_INSIDE: anchor = point; break;
        case ZONE_TOP_LEFT:
        case ZONE_LEFT:
        case ZONE_TOP: anchor = POINT{f.right, f.bottom}; break;
        case ZONE_TOP_RIGHT: anchor = POINT{f.left, f.bottom}; break;
        case ZONE_BOTTOM_RIGHT:
        case ZONE_RIGHT:
        case ZONE_BOTTOM: anchor = POINT{f.left, f.top}; break;
        case ZONE_BOTTOM_LEFT: anchor = POINT{f.right, f.top}; break;
        default: break;
      }
      HDC dc = ::GetDC(m_hWnd);
      // Puts up the outline that moveDrag draws again at its old place before each change, and
      // OnLButtonUp at the end.
      DrawRubberFrame(dc, frameClient, imageRect);
      ::ReleaseDC(m_hWnd, dc);
      break;
    }
    case PREVIEW_TOOL_ZOOM_IN:
    case PREVIEW_TOOL_ZOOM_OUT: {
      anchor = point;
      {
        CWaitCursor wait;
        // SetZoom limits the value to 1..8, so zooming out at 1 asks for 0, gets 1 and changes
        // nothing; zooming in at 8 likewise.
        SetZoom(point, tool == PREVIEW_TOOL_ZOOM_IN ? zoom * 2 : zoom / 2);
      }
      UpdateCursorInfo(0, 0);
      if (d && d->infoWindow) d->infoWindow->InvalidateValues(1);
      if (tool == PREVIEW_TOOL_ZOOM_OUT && zoom == 1) PlacePaperLengthHandle();
      break;
    }
    case PREVIEW_TOOL_BLACK_POINT:
    case PREVIEW_TOOL_WHITE_POINT:
      anchor = point;
      if (currentSettings && currentSettings->imageType < IMAGE_TYPE_LINE_ART)
        PickPoint(tool, point);
      else
        ::MessageBeep(0);
      break;
    default:
      break;
  }
}

void CPreviewWnd::OnMouseMove(UINT flags, CPoint point) {
  Default();
  if (jobPicked || clickOutside || ::IsRectEmpty(&imageRect)) return;
  CScannerDialog* d = dialog();
  POINT step = {0, 0};
  POINT p = point;
  const bool in = inside(imageRect, p);
  if (!in) {
    cursorInfo.outside = 1;
    setClassCursor(arrowCursor);
    if (flags & MK_LBUTTON && hasImage()) {
      const PreviewImageRecord& rec = *active;
      if (p.x < imageRect.left) {
        // The scroll step is the pointer's distance past the edge, but no more than the part still
        // hidden there: 30 pixels left of the image with 12 hidden gives -12. p is then moved onto
        // the edge, so the frame cannot leave the image.
        step.x = -std::min<int>(imageRect.left - p.x, rec.visible.left);
        p.x = imageRect.left;
      } else if (p.x > imageRect.right) {
        step.x = std::max(0, std::min<int>(p.x - imageRect.right, imageWidthZoomed() - 1 - rec.visible.right));
        p.x = imageRect.right;
      }
      if (p.y < imageRect.top) {
        step.y = -std::min<int>(imageRect.top - p.y, rec.visible.top);
        p.y = imageRect.top;
      } else if (p.y > imageRect.bottom) {
        step.y = std::max(0, std::min<int>(p.y - imageRect.bottom, imageHeightZoomed() - 1 - rec.visible.bottom));
        p.y = imageRect.bottom;
      }
    }
    if (guideX || guideY) {
      HDC dc = ::GetDC(m_hWnd);
      DrawGuides(dc, guideX, guideY, imageRect, guideMode);
      ::ReleaseDC(m_hWnd, dc);
      // Zero means that no guides are on screen, so the next move inside draws new ones without
      // first redrawing old ones.
      guideX = guideY = 0;
    }
  } else {
    cursorInfo.outside = 0;
  }
  if (hasImage()) {
    // Client pixels less the ruler plus the scroll position give the position in the zoomed image.
    UpdateCursorInfo(p.x - rulerX() + active->visible.left, p.y - rulerY() + active->visible.top);
    if (d && d->infoWindow) d->infoWindow->InvalidateValues(6);
  }
  if (in && guideMode) {
    HDC dc = ::GetDC(m_hWnd);
    if (guideX || guideY) DrawGuides(dc, guideX, guideY, imageRect, guideMode);
    DrawGuides(dc, p.x, p.y, imageRect, guideMode);
    ::ReleaseDC(m_hWnd, dc);
    guideX = p.x;
    guideY = p.y;
  }
  switch (tool) {
    case PREVIEW_TOOL_FRAME:
      // The zone is looked up only between drags; during one it belongs to moveDrag. Under Shift
      // no lookup runs either, so the ZONE_NONE set by OnKeyDown lasts until the press that adds a
      // job.
      if (!(flags & MK_LBUTTON) || !dragging) {
        if (flags & MK_SHIFT)
          setClassCursor(newJobCursor);
        else if (in)
          zone = HitTestFrame(m_hWnd, frameClient, p, imageRect);
      } else {
        moveDrag(flags, p, step);
      }
      TakeFocus();
      break;
    case PREVIEW_TOOL_ZOOM_IN:
    case PREVIEW_TOOL_ZOOM_OUT:
      setClassCursor(in ? (tool == PREVIEW_TOOL_ZOOM_IN ? zoomInCursor : zoomOutCursor) : arrowCursor);
      if (in) TakeFocus();
      break;
    case PREVIEW_TOOL_BLACK_POINT:
    case PREVIEW_TOOL_WHITE_POINT:
      setClassCursor(in ? (tool == PREVIEW_TOOL_BLACK_POINT ? blackPointCursor : whitePointCursor) : arrowCursor);
      if (in) TakeFocus();
      break;
    default:
      break;
  }
}

void CPreviewWnd::moveDrag(UINT flags, POINT p, POINT step) {
  if (!hasImage()) return;
  // While this is set, OnPaint leaves out the job frames and the dashed frame, since the rubber
  // outline stands for the frame.
  frameDragging = 1;
  if (CScannerDialog* d = dialog()) d->SetJobModified(1);
  setClassCursor(flags & MK_SHIFT ? newJobCursor : frameCursor);
  const int z = zoom;
  // Edges move in whole image pixels: at zoom 4, 103 becomes 100.
  auto snap = [z](LONG v) { return (v / z) * z; };
  switch (zone) {
    case ZONE_LEFT: p.y = frameClient.top; p.x = snap(p.x); break;
    case ZONE_RIGHT: p.y = frameClient.bottom; p.x = snap(p.x); break;
    case ZONE_TOP: p.x = frameClient.left; p.y = snap(p.y); break;
    case ZONE_BOTTOM: p.x = frameClient.right; p.y = snap(p.y); break;
    case ZONE_NONE:
    case ZONE_TOP_LEFT:
    case ZONE_TOP_RIGHT:
    case ZONE_BOTTOM_RIGHT:
    case ZONE_BOTTOM_LEFT:
      // The corner is chosen afresh on each move, so the drag may cross the anchor: with the
      // anchor at (100, 100), a pointer at (140, 60) makes it the top right one.
      if (p.x > anchor.x && p.y > anchor.y)
        zone = ZONE_BOTTOM_RIGHT;
      else if (p.x <= anchor.x && p.y > anchor.y)
        zone = ZONE_BOTTOM_LEFT;
      else if (p.x > anchor.x && p.y <= anchor.y)
        zone = ZONE_TOP_RIGHT;
      else
        zone = ZONE_TOP_LEFT;
      p.x = snap(p.x);
      p.y = snap(p.y);
      break;
    default: break;
  }
  HDC dc = ::GetDC(m_hWnd);
  // The old outline is drawn again before frameClient changes and the new one after it, so changes
  // to frameClient belong between these two calls.
  if (!isEmpty(frameClient)) DrawRubberFrame(dc, frameClient, imageRect);
  POINT offset = {p.x - anchor.x, p.y - anchor.y};
  const PreviewImageRecord& rec = *active;
  if (zone == ZONE_INSIDE) {
    // The frame stays on the image: its edges in image pixels within
    // 0 .. W*z - 1.
    const int rx = rulerX(), ry = rulerY();
    const int left = frameClient.left - rx + rec.visible.left, right = frameClient.right - rx + rec.visible.left;
    const int top = frameClient.top - ry + rec.visible.top, bottom = frameClient.bottom - ry + rec.visible.top;
    // An offset of -50 with the left edge at image pixel 30 becomes -30. In an image 800 wide with
    // the right edge at 700, at most +99 is left.
    offset.x = std::clamp<LONG>(offset.x, -left, imageWidthZoomed() - 1 - right);
    offset.y = std::clamp<LONG>(offset.y, -top, imageHeightZoomed() - 1 - bottom);
  }
  if (labelShown) DrawSizeLabel(dc, labelPlace.x, labelPlace.y, labelW, labelH, imageRect, zoom);
  if (step.x || step.y) {
    ScrollWindow(-step.x, -step.y, &imageRect, &imageRect);
    UpdateWindow();
    ::OffsetRect(&active->visible, step.x, step.y);
    UpdateRulerOrigins();
    DrawRulers();
    UpdateScrollLayout(TRUE);
  }
  if (zone == ZONE_INSIDE) {
    ::OffsetRect(&frameClient, offset.x - step.x, offset.y - step.y);
    // The next offset counts from here, as the frame has already made this move.
    anchor = p;
  } else {
    // The anchor is kept in client pixels, so it has to travel with the scrolled picture to stay
    // on the same image pixel; this is how the frame grows while scrolling.
    anchor.x -= step.x;
    anchor.y -= step.y;
    frameClient = normalised(anchor, p);
  }
  DrawRubberFrame(dc, frameClient, imageRect);
  // The values are kept in members because the next move has to draw the old label again with the
  // same size in it.
  GetFrameSizeInPixels(&labelW, &labelH);
  DrawSizeLabel(dc, p.x, p.y, labelW, labelH, imageRect, zoom, &labelPlace);
  // Drawn again at the remembered place (already moved there), it vanishes.
  labelPlace = p;
  labelShown = 1;
  ::ReleaseDC(m_hWnd, dc);
}

void CPreviewWnd::OnLButtonUp(UINT, CPoint) {
  Default();
  labelShown = 0;
  if (clickOutside) {
    clickOutside = 0;
    return;
  }
  if (!dragging) return;
  dragging = 0;
  if (!hasImage()) return;
  frameDragging = 0;
  ::ReleaseCapture();
  CScannerDialog* d = dialog();
  if (tool == PREVIEW_TOOL_FRAME) {
    HDC dc = ::GetDC(m_hWnd);
    if (!jobPicked) {
      DrawRubberFrame(dc, frameClient, imageRect);
      // A frame without width or height (a click, or a straight drag) is no
      // scan area: the stored frame stays.
      if (frameClient.right != frameClient.left && frameClient.bottom != frameClient.top) {
        StoreFrame();
      } else {
        // frameArea still holds the last stored frame, as a drag changes only frameClient.
        frameClient = AreaToClient(frameArea);
        DrawRubberFrame(dc, frameClient, imageRect);
      }
      if (d) d->RefreshLevelWindows();
    } else {
      jobPicked = 0;
      if (d) {
        d->UpdateToneButtonTip();
        d->EnableToneButtons();
      }
    }
    ::ReleaseDC(m_hWnd, dc);
    // Besides drawing the other jobs, this sets frameClient from the current job's settings, which
    // matters after a job was picked.
    drawJobFramesNow();
    DetectPaperPreset();
    if (d) d->UpdateScanInfo();
    Refresh(FALSE);
  } else if (tool == PREVIEW_TOOL_ZOOM_IN || tool == PREVIEW_TOOL_ZOOM_OUT) {
    UpdateScrollLayout(TRUE);
    if (guideMode) Invalidate(FALSE);
  }
}

void CPreviewWnd::OnKeyDown(UINT key, UINT, UINT flags) {
  Default();
  // Auto-repeat of a held Shift is ignored, so zone is reset only once per key press.
  if (key != VK_SHIFT || (flags & KF_REPEAT) || tool != PREVIEW_TOOL_FRAME) return;
  setClassCursor(newJobCursor);
  // With no zone, the next press with Shift takes the branch that adds a job, even if the pointer
  // rests on the current frame.
  zone = ZONE_NONE;
}

void CPreviewWnd::OnKeyUp(UINT key, UINT, UINT) {
  Default();
  if (key == VK_SHIFT && tool == PREVIEW_TOOL_FRAME) setClassCursor(frameCursor);
}
