// The preview window itself: creation, painting, mapping between the
// scanner bed and client pixels, zoom, scrolling and the marching frame.
#include "PreviewWnd.h"

#include <algorithm>

#include "DisplayExports.h"
#include "DriverSession.h"
#include "IniSettings.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "PreviewFrames.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "ScannerLimits.h"
#include "ToneTables.h"
#include "WinApp.h"

int32_t halftonePreviewIndex = -4;

namespace {

int rulerX() { return ::GetSystemMetrics(SM_CXHSCROLL); }
int rulerY() { return ::GetSystemMetrics(SM_CYVSCROLL); }

HCURSOR libraryCursor(UINT id) { return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }

}  // namespace

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_COMMAND(IDC_RULER_UNIT, OnRulerUnitButton)
  ON_COMMAND_RANGE(ID_UNIT_INCH, ID_UNIT_PIXEL, OnUnit)
END_MESSAGE_MAP()

CPreviewWnd::CPreviewWnd(HBRUSH background)
    : prescanImage(nullptr),
      loupeScale(1),
      previousTool(PREVIEW_TOOL_FRAME),
      tool(PREVIEW_TOOL_FRAME),
      className(),
      frameClient(),
      frameArea(),
      imageRect(),
      anchor(),
      fullPage(),
      backup(),
      active(&fullPage),
      horizontalRuler(),
      verticalRuler(),
      zone(0),
      zoom(1),
      rawImage(nullptr),
      frameCursor(nullptr),
      arrowCursor(nullptr),
      zoomInCursor(nullptr),
      zoomOutCursor(nullptr),
      blackPointCursor(nullptr),
      whitePointCursor(nullptr),
      newJobCursor(nullptr),
      loupe(),
      guideMode(0),
      phase(1),
      jobPicked(0),
      clickOutside(0),
      dragging(0),
      frameDragging(0),
      guideX(0),
      guideY(0),
      labelShown(0),
      backgroundBrush(background),
      labelPlace(),
      labelW(0),
      labelH(0) {
  // CS_OWNDC gives the window one lasting device context, so whatever is changed in it stays until
  // it is put back; OnPaint depends on this being respected.
  const char* name = AfxRegisterWndClass(CS_OWNDC | CS_DBLCLKS | CS_HREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                         background);
  // Kept in a member because MFC returns the name in a buffer that it uses again for the next
  // class.
  className = name;
  fullPage.zoom = backup.zoom = 1;
  const uint16_t unit = static_cast<uint16_t>(theIniSettings.GetRuler());
  horizontalRuler.unit = verticalRuler.unit = unit;
  RECT area = {0, 0, 0, 0};
  const int kind = theIniSettings.GetPreviewArea(&area);
  // The saved area is fitted to the scanner's largest width and length before use, and the result
  // is written back, so the settings and fullPage start out the same.
  const int clamped = ClampToScanArea(area, kind, capabilityRecord.maxWidth, capabilityRecord.maxLength);
  theIniSettings.SetPreviewArea(static_cast<WORD>(clamped), &area);
  fullPage.area = area;
}

CPreviewWnd::~CPreviewWnd() {
  FreeImages();
  // A point pick is not kept as the tool for the next session; the frame or zoom tool used before
  // it is.
  if (tool == PREVIEW_TOOL_BLACK_POINT || tool == PREVIEW_TOOL_WHITE_POINT) tool = previousTool;
  theIniSettings.SetPrevTool(static_cast<WORD>(tool));
  theIniSettings.SetPaperLength(prescanPaperLength);
  // The link is cleared only if it still points here, so that another preview registered since
  // then keeps its own.
  if (scanWindowLinks.preview == this) scanWindowLinks.preview = nullptr;
  if (m_hWnd) {
    KillTimer(PREVIEW_TIMER);
    unitButton.DestroyWindow();
    paperLengthHandle.DestroyWindow();
    DestroyWindow();
  }
}

BOOL CPreviewWnd::Create(CWnd* parent, int left, int top, int right, int bottom) {
  const RECT r = {left, top, right, bottom};
  if (!CWnd::Create(className.c_str(), "", WS_CHILD | WS_VISIBLE, r, parent, 0xFFFF)) return FALSE;
  const int rx = rulerX(), ry = rulerY();
  const int height = bottom - top;
  paperLengthHandle.LoadBitmaps(332, 333);
  paperLengthHandle.SetTipId(21201);
  // The handle starts in the lowest five rows of the left ruler; the unit button below fills the
  // corner where the two rulers meet.
  if (!paperLengthHandle.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, height - 5, rx - 1, height}, this,
                                IDC_PAPER_LENGTH))
    return FALSE;
  unitButton.LoadBitmaps(330, 331);
  unitButton.SetTipId(21200);
  if (!unitButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, rx - 1, ry - 1}, this,
                         IDC_RULER_UNIT))
    return FALSE;
  // Linked only once both child buttons exist, so a Create that returns FALSE leaves the link as
  // it was.
  scanWindowLinks.preview = this;
  return TRUE;
}

int CPreviewWnd::OnCreate(LPCREATESTRUCTA cs) {
  const int result = CWnd::OnCreate(cs);
  frameCursor = libraryCursor(330);
  zoomInCursor = libraryCursor(332);
  zoomOutCursor = libraryCursor(333);
  blackPointCursor = libraryCursor(334);
  whitePointCursor = libraryCursor(335);
  newJobCursor = libraryCursor(338);
  // Has to be read before the first setClassCursor call, which replaces the class cursor;
  // afterwards the arrow could not be fetched from there.
  arrowCursor = reinterpret_cast<HCURSOR>(::GetClassLongPtrA(m_hWnd, GCLP_HCURSOR));
  return result;
}

// The parent is used if it is a scanner dialog, else the global one. The result can be null, and
// callers test it.
CScannerDialog* CPreviewWnd::dialog() const {
  if (auto* d = dynamic_cast<CScannerDialog*>(GetParent())) return d;
  return theScannerDialog;
}

// The cursor is set on the window class, not for one moment with ::SetCursor, so Windows keeps
// showing it on later mouse moves. Other windows of the same class would share it.
void CPreviewWnd::setClassCursor(HCURSOR cursor) {
  if (m_hWnd && cursor) ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

// --- mapping -------------------------------------------------------------

RECT CPreviewWnd::AreaToClient(const RECT& r) const {
  const PreviewImageRecord& rec = *active;
  // At least 1, so that an area without width or height does not divide by zero.
  const float aw = float(std::max<LONG>(1, rec.area.right - rec.area.left));
  const float ah = float(std::max<LONG>(1, rec.area.bottom - rec.area.top));
  // The area's far edge falls on the last pixel, not one past it, hence the -1. For an area
  // 0..1000 and an image 501 wide at zoom 1, 1000 maps to 500 and 500 to 250, before the ruler is
  // added and the scroll position taken off.
  const float wz = float(rec.width * zoom - 1), hz = float(rec.height * zoom - 1);
  auto mx = [&](LONG v) { return LONG(float(v - rec.area.left) * wz / aw + 0.5f) + rulerX() - rec.visible.left; };
  auto my = [&](LONG v) { return LONG(float(v - rec.area.top) * hz / ah + 0.5f) + rulerY() - rec.visible.top; };
  return RECT{mx(r.left), my(r.top), mx(r.right), my(r.bottom)};
}

// Scales by the full zoomed width and cuts off fractions, so it is not the exact inverse of
// AreaToClient. That is enough to find what lies under a click; StoreFrame does its own mapping to
// save a frame.
POINT CPreviewWnd::ClientToArea(POINT p) const {
  const PreviewImageRecord& rec = *active;
  const float aw = float(rec.area.right - rec.area.left), ah = float(rec.area.bottom - rec.area.top);
  const float wz = float(std::max(1, rec.width * zoom)), hz = float(std::max(1, rec.height * zoom));
  const LONG x = LONG(float(p.x + rec.visible.left - rulerX()) * aw / wz) + rec.area.left;
  const LONG y = LONG(float(p.y + rec.visible.top - rulerY()) * ah / hz) + rec.area.top;
  return POINT{x, y};
}

// Turns the frame on screen into the stored one, undoing AreaToClient with the same -1 and
// rounding. With an area 0..1000 and an image 501 wide, pixel 250 gives 250 * 1000 / 500 = 500,
// which maps back to 250.
void CPreviewWnd::StoreFrame() {
  const PreviewImageRecord& rec = *active;
  const float aw = float(rec.area.right - rec.area.left), ah = float(rec.area.bottom - rec.area.top);
  const float wz = float(std::max(1, rec.width * zoom - 1)), hz = float(std::max(1, rec.height * zoom - 1));
  auto mx = [&](LONG v) {
    // The limits are those of the 16-bit fields in the settings; a larger value would wrap around
    // in the casts below.
    return std::clamp<LONG>(LONG(float(v + rec.visible.left - rulerX()) * aw / wz + 0.5f) + rec.area.left, 0, 65535);
  };
  auto my = [&](LONG v) {
    return std::clamp<LONG>(LONG(float(v + rec.visible.top - rulerY()) * ah / hz + 0.5f) + rec.area.top, 0, 65535);
  };
  frameArea = RECT{mx(frameClient.left), my(frameClient.top), mx(frameClient.right), my(frameClient.bottom)};
  if (currentSettings) {
    currentSettings->frameLeft = static_cast<uint16_t>(frameArea.left);
    currentSettings->frameTop = static_cast<uint16_t>(frameArea.top);
    currentSettings->frameRight = static_cast<uint16_t>(frameArea.right);
    currentSettings->frameBottom = static_cast<uint16_t>(frameArea.bottom);
  }
  // Mapped back from the rounded area values, so that the screen shows the frame that was stored
  // and not the one that was dragged.
  frameClient = AreaToClient(frameArea);
}

// --- painting ------------------------------------------------------------

void CPreviewWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT inside;
  if (::IntersectRect(&inside, &imageRect, &ps.rcPaint) && hasImage()) {
    // The pixels stay locked until the last of the three display calls is done with them.
    const uint8_t* pixels = static_cast<const uint8_t*>(::GlobalLock(active->image));
    if (pixels) {
      const uint16_t bits = active->pixelType == PIXEL_TYPE_RGB ? 24 : 8;
      WinADisplayImg(bits, active->width, active->height, pixels);
      // Magnified, the display library draws whole image pixels from the
      // scroll position on: the picture starts at the image pixel that holds
      // the scroll position, left of and above the image rectangle by the
      // remainder (clipped off), and covers the view to its last row and
      // column without running past the image.
      const int remX = active->visible.left % zoom, remY = active->visible.top % zoom;
      const POINT origin = {imageRect.left - remX, imageRect.top - remY};
      const POINT scroll = {active->visible.left - remX, active->visible.top - remY};
      // imageRect includes its last column and row, so the size takes 1 more, plus the remainder
      // that lies outside.
      RECT destination = {0, 0, imageRect.right - imageRect.left + 1 + remX,
                          imageRect.bottom - imageRect.top + 1 + remY};
      if (zoom > 1) {
        // Rounds up to whole magnified pixels, but not past the image: at zoom 4 a width of 402
        // becomes 404, or less if fewer columns remain after the scroll position.
        auto whole = [this](LONG v, LONG room) { return std::min<LONG>((v + zoom - 1) / zoom * zoom, room); };
        destination.right = whole(destination.right, imageWidthZoomed() - scroll.x);
        destination.bottom = whole(destination.bottom, imageHeightZoomed() - scroll.y);
      }
      // The window owns its device context, so without saving and restoring it the clip region
      // would stay in force for later drawing, the rulers included.
      const int saved = ::SaveDC(dc);
      ::IntersectClipRect(dc, imageRect.left, imageRect.top, imageRect.right + 1, imageRect.bottom + 1);
      WinBDisplayImg(dc, &origin, &scroll, &destination, zoom);
      ::RestoreDC(dc, saved);
      WinCDisplayImg();
      if (!frameDragging) {
        // Has to come before the dashed frame, because it brings frameClient up to date from the
        // current job's settings.
        drawJobFrames(dc);
        // The current frame shows at once rather than at the next tick.
        DrawDashedFrame(dc, frameClient, imageRect, phase);
      }
      ::GlobalUnlock(active->image);
    }
  }
  ::EndPaint(m_hWnd, &ps);
  DrawRulers();
}

void CPreviewWnd::drawJobFrames(HDC dc) {
  if (!theJobList || !hasImage()) return;
  // The current job is not drawn here; its frame only goes into frameClient, and the callers or
  // the timer draw it. Whoever moves the frame must therefore also update the job's settings, or
  // the next paint puts it back.
  CJobFile* current = theJobList->GetCurrentJob();
  for (int i = 0; i < theJobList->GetSize(); ++i) {
    CJobFile* job = theJobList->GetJob(i);
    const ScanSettings* s = job->GetSettings();
    const RECT mapped = AreaToClient(RECT{s->frameLeft, s->frameTop, s->frameRight, s->frameBottom});
    if (job == current)
      frameClient = mapped;
    else
      DrawDashedFrame(dc, mapped, imageRect, 1);
  }
}

// The other jobs' frames are drawn in fixed colours, which drawing again
// cannot take back: the frame of a job that was removed, or whose frame
// changed, only leaves with a repaint of the image.
void CPreviewWnd::DrawJobFrames() {
  if (!m_hWnd || !hasImage()) return;
  // One more on the right and below, as ::InvalidateRect leaves out the far edges while imageRect
  // includes them.
  const RECT r = {imageRect.left, imageRect.top, imageRect.right + 1, imageRect.bottom + 1};
  InvalidateRect(&r, FALSE);
  UpdateWindow();
}

// Draws straight onto the window without a repaint, so it can add frames but not remove old ones;
// DrawJobFrames does that.
void CPreviewWnd::drawJobFramesNow() {
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  drawJobFrames(dc);
  ::ReleaseDC(m_hWnd, dc);
}

void CPreviewWnd::drawCurrentFrame(HDC dc) { DrawDashedFrame(dc, frameClient, imageRect, phase); }

void CPreviewWnd::OnTimer(UINT_PTR id) {
  Default();
  // The frame stands still during a drag, when moveDrag draws the rubber outline in its place.
  if (id != PREVIEW_TIMER || dragging || !hasImage()) return;
  // Switches between 0 and 1, which makes the dashes appear to march from tick to tick.
  phase = !phase;
  HDC dc = ::GetDC(m_hWnd);
  drawCurrentFrame(dc);
  ::ReleaseDC(m_hWnd, dc);
}

// Renders the image anew through the tone tables and shows it. The tables stay locked until
// UpdateWindow has painted, and if the lock fails the old picture stays.
void CPreviewWnd::Refresh(BOOL erase) {
  if (active && !active->image) return;
  if (!LockToneTables()) return;
  RenderPreview();
  if (m_hWnd) {
    Invalidate(erase);
    UpdateWindow();
  }
  UnlockToneTables();
}

// --- frames ----------------------------------------------------------------

void CPreviewWnd::SetFrameAreaQuiet(int left, int top, int right, int bottom) {
  // Sets the stored and the mapped frame together without drawing. currentSettings is not touched;
  // only StoreFrame writes the frame there.
  frameArea = RECT{left, top, right, bottom};
  frameClient = AreaToClient(frameArea);
}

void CPreviewWnd::SetFrameArea(int left, int top, int right, int bottom) {
  SetFrameAreaQuiet(left, top, right, bottom);
  if (!m_hWnd || !hasImage()) return;
  HDC dc = ::GetDC(m_hWnd);
  drawCurrentFrame(dc);
  ::ReleaseDC(m_hWnd, dc);
  RECT r = frameClient;
  ::InflateRect(&r, 1, 1);
  InvalidateRect(&r, FALSE);
  UpdateWindow();
}

void CPreviewWnd::GetFrameOffset(RECT* out) const {
  *out = frameClient;
  ::OffsetRect(out, -imageRect.left, -imageRect.top);
}

// Maps a job's frame onto the unzoomed, unscrolled full page, whatever is on show. AreaToClient
// reads its scale from members, so active, zoom and the scroll position are swapped for the call
// and must all be put back before returning. The result is the pixel type, or 0 without an image
// or settings.
int CPreviewWnd::JobFrameToPreview(RECT* out, const ScanSettings* s) {
  if (!hasImage() || !s) return 0;
  PreviewImageRecord* saved = active;
  const int savedZoom = zoom;
  const RECT savedVisible = fullPage.visible;
  active = &fullPage;
  zoom = 1;
  fullPage.visible.left = fullPage.visible.top = 0;
  RECT r = AreaToClient(RECT{s->frameLeft, s->frameTop, s->frameRight, s->frameBottom});
  fullPage.visible = savedVisible;
  zoom = savedZoom;
  active = saved;
  // Relative to the image.
  ::OffsetRect(&r, 1 - rulerX(), 1 - rulerY());
  *out = r;
  return active->pixelType;
}

// In image pixels, without the zoom.
SIZE CPreviewWnd::ImageSize() const {
  return hasImage() ? SIZE{active->width, active->height} : SIZE{0, 0};
}

// Copies the whole record with its image handle, not the pixels behind it. There is one backup, so
// a second save replaces the first, and RestoreRecord writes into whichever record is active by
// then.
void CPreviewWnd::SaveRecord() { backup = *active; }
void CPreviewWnd::RestoreRecord() { *active = backup; }

void CPreviewWnd::SetFullPageArea(const RECT& area) {
  fullPage.area = area;
  active = &fullPage;
}

// Sets the member and the record's copy together. Values outside 1..8 are ignored rather than
// limited, and scroll position, layout and frame are left alone; SetZoom takes care of those.
void CPreviewWnd::SetZoomValue(int z) {
  if (z < 1 || z > 8) return;
  zoom = z;
  active->zoom = static_cast<int16_t>(z);
}

void CPreviewWnd::EstimateImageSize() {
  if (currentSettings) ::EstimateImageSize(*currentSettings, &cursorInfo.sizeKB, &cursorInfo.tooLarge);
}

// --- zoom and scrolling ----------------------------------------------------

int CPreviewWnd::SetZoom(POINT point, int z) {
  if (!hasImage()) return 0;
  z = std::clamp(z, 1, 8);
  // Also the way out when zooming past either limit; 0 tells that nothing changed.
  if (z == zoom) return 0;
  PreviewImageRecord& rec = *active;
  const int rx = rulerX(), ry = rulerY();
  // The clicked spot in the new scale: zoomed pixel 100 at zoom 2 becomes 200 at zoom 4. It needs
  // the old zoom and scroll position, so it has to come before both are replaced.
  const int px = int(float(point.x - rx + rec.visible.left) * z / zoom);
  const int py = int(float(point.y - ry + rec.visible.top) * z / zoom);
  zoom = z;
  rec.zoom = static_cast<int16_t>(z);
  const int wz = rec.width * z, hz = rec.height * z;
  RECT client;
  GetClientRect(&client);
  const int ww = client.right, wh = client.bottom;
  // Centres the view on the clicked spot as far as the image allows. With a view of 400 and an
  // extent of 1600, 600 scrolls to 400, 150 to 0, and 1500 to the end at 1200. An image smaller
  // than the view gives 0.
  auto scrollFor = [](int p, int view, int extent) {
    if (p <= view / 2) return 0;
    if (p + view / 2 < extent) return p - view / 2;
    return extent - view >= 1 ? extent - view : 0;
  };
  rec.visible.left = scrollFor(px, ww, wz);
  rec.visible.right = rec.visible.left + ww;
  rec.visible.top = scrollFor(py, wh, hz);
  rec.visible.bottom = rec.visible.top + wh;
  if (hz > client.bottom)
    SetScrollRange(SB_VERT, 0, hz - 1 - client.bottom, FALSE);
  else
    SetScrollRange(SB_VERT, 0, 0, FALSE);
  if (wz > client.right - ry)
    SetScrollRange(SB_HORZ, 0, wz - 1 - (client.right - ry), FALSE);
  else
    SetScrollRange(SB_HORZ, 0, 0, FALSE);
  // Works out the final visible and image rectangles from the scroll start set above, so the ruler
  // ends and the frame mapping below have to follow it.
  UpdateScrollLayout(TRUE);
  UpdateRulerOrigins();
  horizontalRuler.rect.right = imageRect.right;
  verticalRuler.rect.bottom = imageRect.bottom;
  // Mapped from the stored area rather than scaled from the old client frame, so rounding errors
  // do not add up over several zoom steps.
  frameClient = AreaToClient(frameArea);
  Invalidate(TRUE);
  UpdateWindow();
  return 1;
}

// One direction of the scroll layout: the image's start and end in client
// pixels, the visible part's start and end, from the zoomed extent, the
// view (client size less the ruler) and the ruler's thickness. slack is 1
// for the vertical test, which the horizontal one lacks.
struct LayoutAxis {
  // References, so that layoutAxis writes straight into imageRect and the active record for either
  // direction.
  LONG& imageStart;
  LONG& imageEnd;
  LONG& visibleStart;
  LONG& visibleEnd;
  int bar;
};

// view is the distance from the first to the last visible pixel, so view + 1 pixels show. With an
// extent of 800 and a view of 500, a start of 350 would run past the end: it is pulled back to 299
// and the visible part ends at 799. A start of 100 stays and ends at 600.
void CPreviewWnd::layoutAxis(LayoutAxis axis, int extent, int view, int ruler, int slack, BOOL redraw) {
  if (extent - 1 < axis.visibleStart + slack + view) {
    axis.imageStart = ruler;
    if (extent < view + 1) {
      axis.imageEnd = ruler - 1 + extent;
      axis.visibleStart = 0;
      axis.visibleEnd = extent - 1;
      // An empty range makes Windows hide the scroll bar, which gives its space back to the client
      // area.
      SetScrollRange(axis.bar, 0, 0, redraw);
      return;
    }
    axis.imageEnd = ruler + view;
    axis.visibleStart = extent - 1 - view;
    axis.visibleEnd = extent - 1;
  } else {
    axis.imageEnd = axis.imageStart + view;
    axis.visibleEnd = axis.visibleStart + view;
  }
  SetScrollRange(axis.bar, 0, extent - view - 1, redraw);
  SetScrollPos(axis.bar, axis.visibleStart, redraw);
}

// The view is the client area right of and below the rulers; the scroll
// bars take client space as they come and go, so the layout is made again
// until the client area holds still. The image rectangle and the visible
// rectangle end at the view's last row and column (inclusive), so that the
// image's last row and column can be scrolled into view.
void CPreviewWnd::UpdateScrollLayout(BOOL redraw) {
  if (!m_hWnd || !active) return;
  PreviewImageRecord& rec = *active;
  const int rx = rulerX(), ry = rulerY();
  RECT client;
  GetClientRect(&client);
  // Three passes at most, so that bars which come and go in turn cannot keep the loop running.
  for (int pass = 0; pass < 3; ++pass) {
    // For a client width of 400 and a ruler of 17 this gives 382: the image covers columns 17 to
    // 399.
    const int cw = client.right - rx - 1, ch = client.bottom - ry - 1;
    layoutAxis(LayoutAxis{imageRect.top, imageRect.bottom, rec.visible.top, rec.visible.bottom, SB_VERT},
               rec.height * zoom, ch, ry, 1, redraw);
    layoutAxis(LayoutAxis{imageRect.left, imageRect.right, rec.visible.left, rec.visible.right, SB_HORZ},
               rec.width * zoom, cw, rx, 0, redraw);
    RECT now;
    GetClientRect(&now);
    if (::EqualRect(&now, &client)) break;
    client = now;
  }
}

// dx and dy move the picture, so the visible part shifts the other way. frameClient moves along,
// while frameArea, which does not depend on scrolling, stays. There is no check against the image
// edges; scrollRequest limits its line and page steps beforehand.
void CPreviewWnd::scrollBy(int dx, int dy) {
  if (!dx && !dy) return;
  PreviewImageRecord& rec = *active;
  ScrollWindow(dx, dy, &imageRect, &imageRect);
  ::OffsetRect(&rec.visible, -dx, -dy);
  ::OffsetRect(&frameClient, dx, dy);
  if (dx) SetScrollPos(SB_HORZ, rec.visible.left, TRUE);
  if (dy) SetScrollPos(SB_VERT, rec.visible.top, TRUE);
  // The uncovered strip now, so that nothing drawn over the image later is
  // painted over.
  UpdateWindow();
}

// One scroll request: line and page requests step alike, 20 pixels across
// and 80 down.
void CPreviewWnd::scrollRequest(bool vertical, UINT code, UINT position) {
  Default();
  if (!hasImage()) return;
  const PreviewImageRecord& rec = *active;
  const int limit = vertical ? 80 : 20;
  const int at = vertical ? rec.visible.top : rec.visible.left;
  // The columns or rows still hidden past the visible end.
  const int room = vertical ? imageHeightZoomed() - 1 - rec.visible.bottom : imageWidthZoomed() - 1 - rec.visible.right;
  int d = 0;
  switch (code) {
    // A positive d moves the picture down or right, towards its start. With 50 rows hidden above,
    // a request for 80 moves by 50 and stops at the top.
    case SB_LINEUP:
    case SB_PAGEUP: d = std::min(at, limit); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: d = -std::max(0, std::min(room, limit)); break;
    // From 100 to a thumb position of 160 gives -60, which moves the picture up by 60.
    case SB_THUMBPOSITION: d = at - static_cast<int>(position); break;
    // Other codes, such as thumb tracking, are ignored, so the picture moves when the thumb is
    // released.
    default: return;
  }
  scrollBy(vertical ? 0 : d, vertical ? d : 0);
  UpdateRulerOrigins();
  if (guideMode) Invalidate(FALSE);
  DrawRulers();
}

void CPreviewWnd::OnHScroll(UINT code, UINT position, CScrollBar*) { scrollRequest(false, code, position); }

void CPreviewWnd::OnVScroll(UINT code, UINT position, CScrollBar*) { scrollRequest(true, code, position); }
