/*
 * Shows one library image in a window and lets the user drag a selection over it. The selection is
 * kept in image pixels, and band is the same rectangle in window pixels, recalculated after
 * zooming and scrolling; during a drag the band leads and the selection follows. The band is drawn
 * with XOR, so bandVisible must match the screen and the band has to be hidden before it changes.
 * Zooming and scrolling paint at once and set a flag that tells OnPaint to leave band and overlay
 * to them. SetImage saves the image's rectangle, and ApplyRectangle puts it back.
 */
#include "ImageWnd.h"

#include <algorithm>

#include "ImageLibrary.h"

namespace {

// Adds a half and truncates toward zero.
int roundHalf(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

CImageWnd::CImageWnd()
    : image(-1),
      overlay(nullptr),
      savedLeft(0),
      savedTop(0),
      savedWidth(0),
      savedHeight(0),
      zoom(100),
      lastScroll(0),
      scrolled(0),
      zooming(0),
      lastHCode(SB_ENDSCROLL),
      lastVCode(SB_ENDSCROLL),
      selection{},
      band{},
      bandVisible(0),
      bandColour(RGB(255, 255, 255)),
      hitCode(0),
      lastPoint{},
      clip{} {}

// The overlay may be null, and the overlay steps are then skipped. The shown image is not touched.
void CImageWnd::Reset(COverlayWnd* overlayWindow) {
  overlay = overlayWindow;
  ::SetRectEmpty(&selection);
  ::SetRectEmpty(&band);
  bandVisible = 0;
}

void CImageWnd::SetImage(int handle) {
  // Needs the old image to exist still. An owner that has deleted it must have set image to -1
  // before.
  if (image >= 0) ApplyRectangle();
  image = handle;
  // Saved before zooming or scrolling can change which part of the image is visible.
  IMG_get_rect(handle, &savedLeft, &savedTop, &savedWidth, &savedHeight);
  int32_t w = 0, h = 0, bits = 0;
  IMG_get_dib(handle, &w, &h, &bits);
  // XOR with white barely shows on a black and white page.
  bandColour = bits == 1 ? RGB(128, 128, 0) : RGB(255, 255, 255);
  zoom = 100;
  scrolled = 0;
  zooming = 0;
  lastHCode = SB_ENDSCROLL;
  lastVCode = SB_ENDSCROLL;
  ::SetScrollPos(m_hWnd, SB_HORZ, 0, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
  ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
}

void CImageWnd::ApplyRectangle() {
  if (image >= 0) IMG_set_rect(image, savedLeft, savedTop, savedWidth, savedHeight);
}

RECT CImageWnd::viewScreenRect() const {
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  return r;
}

RECT CImageWnd::overlayArea(const RECT& screen) const {
  // A null source window means screen coordinates, and the count of 2 converts both corners of the
  // rectangle.
  RECT r = screen;
  ::MapWindowPoints(nullptr, overlay->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CImageWnd::eraseOverlayLine() {
  if (overlay) overlay->EraseLine(overlayArea(viewScreenRect()));
}

void CImageWnd::repaintOverlay(const RECT& screen) {
  if (!overlay) return;
  const RECT r = overlayArea(screen);
  ::InvalidateRect(overlay->m_hWnd, &r, FALSE);
  ::UpdateWindow(overlay->m_hWnd);
}

// Line and band are removed first, while the picture they were drawn on is still there. The new
// band is calculated after the zoom, because ImageToWindow asks the library for the visible part.
void CImageWnd::SetZoom(int percent) {
  eraseOverlayLine();
  HideBand();
  zoom = percent;
  IMG_view_zoom(image, m_hWnd, percent);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  // Set only around the immediate paint; OnPaint then leaves the overlay and the band to the lines
  // below.
  zooming = 1;
  ::UpdateWindow(m_hWnd);
  zooming = 0;
  repaintOverlay(viewScreenRect());
  band = ImageToWindow(selection);
  ShowBand();
}

// Only stores and converts. A band on screen must be hidden before this call, since the old
// position is lost here.
void CImageWnd::SetSelection(const RECT& rect) {
  selection = rect;
  band = ImageToWindow(rect);
}

// Scales by the visible part of the image: if that starts at 100 and is 800 wide in a window of
// 400, window x 50 becomes 100 + 50 * 800 / 400 = 200. An empty window divides by 1.
RECT CImageWnd::WindowToImage(const RECT& window) const {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0;
  IMG_get_rect(image, &x0, &y0, &w, &h);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const double cw = client.right > 0 ? client.right : 1, ch = client.bottom > 0 ? client.bottom : 1;
  RECT r;
  r.left = x0 + roundHalf(window.left * w / cw);
  r.top = y0 + roundHalf(window.top * h / ch);
  // Width and height are converted on their own, so the size does not depend on where the
  // rectangle lies.
  r.right = r.left + roundHalf((window.right - window.left) * w / cw);
  r.bottom = r.top + roundHalf((window.bottom - window.top) * h / ch);
  return r;
}

// The reverse of WindowToImage: with the same visible part, image x 200 gives (200 - 100) * 400 /
// 800 = 50. Parts outside the visible area get coordinates outside the window.
RECT CImageWnd::ImageToWindow(const RECT& rect) const {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0;
  IMG_get_rect(image, &x0, &y0, &w, &h);
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT r;
  r.left = roundHalf(static_cast<double>(rect.left - x0) * client.right / w);
  r.top = roundHalf(static_cast<double>(rect.top - y0) * client.bottom / h);
  r.right = r.left + roundHalf(static_cast<double>(rect.right - rect.left) * client.right / w);
  r.bottom = r.top + roundHalf(static_cast<double>(rect.bottom - rect.top) * client.bottom / h);
  return r;
}

void CImageWnd::DrawBand(HDC dc) {
  if (::IsRectEmpty(&band)) return;
  HPEN pen = ::CreatePen(PS_SOLID, 3, bandColour);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  // With XOR, drawing the same rectangle twice brings the picture back, which is how HideBand
  // erases.
  const int oldRop = ::SetROP2(dc, R2_XORPEN);
  ::Rectangle(dc, band.left, band.top, band.right, band.bottom);
  ::SetROP2(dc, oldRop);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

void CImageWnd::ShowBand() {
  // A second drawing would erase the band instead of showing it.
  if (bandVisible) return;
  HDC dc = ::GetDC(m_hWnd);
  DrawBand(dc);
  ::ReleaseDC(m_hWnd, dc);
  bandVisible = 1;
}

// Redraws at the position in band, so it must run before band or the picture changes.
void CImageWnd::HideBand() {
  if (!bandVisible) return;
  HDC dc = ::GetDC(m_hWnd);
  DrawBand(dc);
  ::ReleaseDC(m_hWnd, dc);
  bandVisible = 0;
}

void CImageWnd::OnPaint() {
  PAINTSTRUCT paint;
  // Called even without an image, because BeginPaint validates the area and Windows would
  // otherwise keep sending paint messages.
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (image >= 0) {
    IMG_realize_palette(image, dc);
    // After a scroll the library repaints from the distance moved. In other cases the visible part
    // is stretched over the whole window.
    if (scrolled) {
      IMG_view_repaint(image, dc, m_hWnd, lastScroll, &paint);
    } else {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      IMG_draw_image(image, dc, 0, 0, client.right, client.bottom);
    }
    // True for a plain repaint, such as when another window has moved away.
    if (!scrolled && !zooming) {
      if (overlay) {
        RECT screen = paint.rcPaint;
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
        repaintOverlay(screen);
      }
      // The picture was drawn over the band inside the paint area; the
      // paint DC is clipped to that area, so drawing it there restores it.
      DrawBand(dc);
      bandVisible = 1;
    }
  }
  scrolled = 0;
  zooming = 0;
  ::EndPaint(m_hWnd, &paint);
}

BOOL CImageWnd::OnEraseBkgnd(CDC*) {
  // The paint that follows covers the picture area, so the band there counts as gone. Returning
  // TRUE keeps the background from being filled, which would flicker.
  bandVisible = 0;
  return TRUE;
}

void CImageWnd::OnHScroll(UINT code, UINT position, CScrollBar*) { scroll(code, position, false); }
void CImageWnd::OnVScroll(UINT code, UINT position, CScrollBar*) { scroll(code, position, true); }

void CImageWnd::scroll(UINT code, UINT position, bool vertical) {
  int& last = vertical ? lastVCode : lastHCode;
  // SB_LINEUP and SB_LINEDOWN have the same values as SB_LINELEFT and SB_LINERIGHT, so this test
  // serves both bars.
  if (code == SB_ENDSCROLL && overlay && (last == SB_LINELEFT || last == SB_LINERIGHT)) {
    // The arrow the user held: the ruler's part over it was drawn over by the bar.
    const RECT w = viewScreenRect();
    RECT arrow;
    if (!vertical) {
      const int cx = ::GetSystemMetrics(SM_CXHSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
      if (last == SB_LINELEFT) {
        arrow = {w.left, w.bottom - cy, w.left + cx, w.bottom};
      } else {
        // The right arrow ends where the vertical bar begins, not at the window's edge; the down
        // arrow below is placed likewise.
        const int right = w.right - (::GetSystemMetrics(SM_CXVSCROLL) - ::GetSystemMetrics(SM_CXBORDER));
        arrow = {right - cx, w.bottom - cy, right, w.bottom};
      }
    } else {
      const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYVSCROLL);
      if (last == SB_LINEUP) {
        arrow = {w.right - cx, w.top, w.right, w.top + cy};
      } else {
        const int bottom = w.bottom - (::GetSystemMetrics(SM_CYHSCROLL) - ::GetSystemMetrics(SM_CYBORDER));
        arrow = {w.right - cx, bottom - cy, w.right, bottom};
      }
    }
    repaintOverlay(arrow);
  }
  // Also stored for the end code, so a held arrow is repainted only once.
  last = static_cast<int>(code);
  // A scroll that is still unpainted must finish first, since lastScroll holds a single distance.
  if (code == SB_ENDSCROLL || scrolled) return;
  eraseOverlayLine();
  HideBand();
  // Code and position are packed as in the wParam of a scroll message, the code in the low word.
  const int amount = IMG_view_scroll(image, m_hWnd, static_cast<int32_t>(MAKELONG(code, position)), m_hWnd,
                                     vertical ? WM_VSCROLL : WM_HSCROLL);
  if (amount > 0) {
    lastScroll = amount;
    scrolled = 1;
    ::UpdateWindow(m_hWnd);
  }
  repaintOverlay(viewScreenRect());
  band = ImageToWindow(selection);
  ShowBand();
}

// Returns 0 for no hit, 1 to 4 for the corners (top left, bottom right, top right, bottom left), 5
// to 8 for the top, bottom, left and right edge, and 9 for the inside. The order of the tests
// matters: corners lie on edges, and edges reach into the inside.
int CImageWnd::HitTest(int x, int y) const {
  if (::IsRectEmpty(&selection)) return 0;
  const POINT p = {x, y};
  const POINT corners[4] = {{band.left, band.top}, {band.right, band.bottom}, {band.right, band.top}, {band.left, band.bottom}};
  for (int i = 0; i < 4; ++i) {
    RECT r = {corners[i].x, corners[i].y, corners[i].x, corners[i].y};
    ::InflateRect(&r, 3, 3);
    if (::PtInRect(&r, p)) return i + 1;
  }
  const RECT edges[4] = {{band.left, band.top, band.right, band.top},
                         {band.left, band.bottom, band.right, band.bottom},
                         {band.left, band.top, band.left, band.bottom},
                         {band.right, band.top, band.right, band.bottom}};
  for (int i = 0; i < 4; ++i) {
    RECT r = edges[i];
    ::InflateRect(&r, 2, 2);
    if (::PtInRect(&r, p)) return i + 5;
  }
  if (!::PtInRect(&band, p)) return 0;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // A band that fills the window has no room to move, so its inside is not offered for dragging.
  const bool fillsView = band.left <= client.left && band.top <= client.top && band.right >= client.right &&
                         band.bottom >= client.bottom;
  return fillsView ? 0 : 9;
}

namespace {

// A corner belongs to two sides: code 4, the bottom left, is accepted here and by grabsBottom.
bool grabsLeft(int hit) { return hit == 1 || hit == 4 || hit == 7; }
bool grabsRight(int hit) { return hit == 2 || hit == 3 || hit == 8; }
bool grabsTop(int hit) { return hit == 1 || hit == 3 || hit == 5; }
bool grabsBottom(int hit) { return hit == 2 || hit == 4 || hit == 6; }

}  // namespace

void CImageWnd::OnLButtonDown(UINT, CPoint point) {
  lastPoint = point;
  hitCode = HitTest(point.x, point.y);
  // Without a hit the mouse is not captured, and moving it only changes the cursor.
  if (hitCode == 0) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  clip = client;
  if (hitCode == 9) {
    // Limits the pointer so that the band stays in view: in a window from 0 to 400, a band from
    // 100 to 200 grabbed at 150 lets the pointer go from 50 to 350. A side already outside the
    // window allows no further move that way.
    clip.left = point.x - std::max<LONG>(0, band.left - client.left);
    clip.top = point.y - std::max<LONG>(0, band.top - client.top);
    clip.right = point.x + std::max<LONG>(0, client.right - band.right);
    clip.bottom = point.y + std::max<LONG>(0, client.bottom - band.bottom);
  } else {
    // A dragged side stays 5 pixels away from the opposite one.
    if (grabsLeft(hitCode)) clip.right = std::min<LONG>(clip.right, band.right - 5);
    if (grabsRight(hitCode)) clip.left = std::max<LONG>(clip.left, band.left + 5);
    if (grabsTop(hitCode)) clip.bottom = std::min<LONG>(clip.bottom, band.bottom - 5);
    if (grabsBottom(hitCode)) clip.top = std::max<LONG>(clip.top, band.top + 5);
  }
  // PtInRect and ClipCursor leave out the right and bottom border, so one more pixel makes the
  // last position reachable.
  clip.right += 1;
  clip.bottom += 1;
  // ClipCursor needs screen coordinates, while clip stays in window coordinates for OnMouseMove.
  RECT screen = clip;
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  ::ClipCursor(&screen);
  ::SetCapture(m_hWnd);
}

void CImageWnd::OnMouseMove(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd || hitCode == 0) {
    static const LPCSTR cursors[10] = {IDC_ARROW,    IDC_SIZENWSE, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENESW,
                                       IDC_SIZENS,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEWE,   IDC_SIZEALL};
    ::SetCursor(::LoadCursorA(nullptr, cursors[HitTest(point.x, point.y)]));
    return;
  }
  HideBand();
  // A point outside the limits leaves the band where it is.
  if (::PtInRect(&clip, point)) {
    if (hitCode == 9) {
      ::OffsetRect(&band, point.x - lastPoint.x, point.y - lastPoint.y);
      // Moves are relative to the last accepted point, so ignored points do not add up to an
      // offset.
      lastPoint = point;
    } else {
      if (grabsLeft(hitCode)) band.left = point.x;
      if (grabsRight(hitCode)) band.right = point.x;
      if (grabsTop(hitCode)) band.top = point.y;
      if (grabsBottom(hitCode)) band.bottom = point.y;
    }
    moveSelectionWithBand();
    // Sent after the selection is updated, so the parent can read the new values from it.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_IMAGEWND_SELCHANGE, 0, 0);
  }
  ShowBand();
}

// Only the grabbed sides take the band's place: mapping the whole band back
// would shift the other sides by the screen's rounding (a typed left of 600
// turning into 602 while the opposite corner is dragged).
void CImageWnd::moveSelectionWithBand() {
  auto imagePoint = [this](LONG x, LONG y) {
    // A rectangle without size converts a single point, and only its left and top are used.
    const RECT r = WindowToImage(RECT{x, y, x, y});
    return POINT{r.left, r.top};
  };
  if (hitCode == 9) {
    // A move keeps the size in image pixels, inside the visible part.
    const POINT from = imagePoint(band.left, band.top);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const POINT end = imagePoint(client.right, client.bottom);
    ::OffsetRect(&selection, from.x - selection.left, from.y - selection.top);
    // Rounding can push the selection past the image part that ends at the window's border. It is
    // shifted back by the excess, which keeps its size.
    if (band.right >= client.right && selection.right > end.x) ::OffsetRect(&selection, end.x - selection.right, 0);
    if (band.bottom >= client.bottom && selection.bottom > end.y) ::OffsetRect(&selection, 0, end.y - selection.bottom);
    return;
  }
  const POINT topLeft = imagePoint(band.left, band.top), bottomRight = imagePoint(band.right, band.bottom);
  if (grabsLeft(hitCode)) selection.left = topLeft.x;
  if (grabsTop(hitCode)) selection.top = topLeft.y;
  if (grabsRight(hitCode)) selection.right = bottomRight.x;
  if (grabsBottom(hitCode)) selection.bottom = bottomRight.y;
}

void CImageWnd::OnLButtonUp(UINT, CPoint) {
  // A button released without a drag is ignored, so the parent hears only of real drags.
  if (::GetCapture() != m_hWnd) return;
  ::ClipCursor(nullptr);
  ::ReleaseCapture();
  // Cleared before the parent is told, so that mouse moves count as free again while it handles
  // the message.
  hitCode = 0;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_IMAGEWND_DRAGEND, 0, 0);
}

BEGIN_MESSAGE_MAP(CImageWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()
