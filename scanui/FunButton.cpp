/*
 * Runs a child window that shows one bitmap at a time and treats three polygons on it as buttons.
 * Moving the mouse picks the hover bitmap and starts the tip timer; pressing saves that bitmap and
 * shows the pressed one; releasing sends the area's code to the parent and restores the saved
 * bitmap. The help bubble, the capture flag and the last drawn bitmap are static, so instances of
 * the class share them.
 */
#include "FunButton.h"

#include "BubbleWnd.h"
#include "Dc.h"
#include "ScanMessages.h"
#include "WinApp.h"

BubbleWnd* CFunButton::helpBubble = nullptr;
BOOL CFunButton::mouseCaptured = FALSE;
UINT CFunButton::lastDrawnBitmap = 0;

BEGIN_MESSAGE_MAP(CFunButton, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The three tables here are indexed by the Area enum, so their rows must stay in the order
// PREVIEW, SCAN, CLOSE.
const POINT kAreas[3][6] = {
    {{13, 71}, {15, 54}, {24, 38}, {29, 33}, {79, 62}, {80, 71}},       // Preview
    {{33, 28}, {49, 18}, {78, 11}, {106, 15}, {127, 25}, {83, 57}},     // Scan
    {{87, 64}, {133, 30}, {142, 41}, {147, 58}, {148, 71}, {86, 71}}};  // Close
const UINT kAreaTips[3] = {IDS_TIP_PREVIEW, IDS_TIP_SCAN, IDS_TIP_CLOSE};
const WPARAM kAreaCodes[3] = {FUNBUTTON_PREVIEW, FUNBUTTON_SCAN, FUNBUTTON_CLOSE};

}  // namespace

CFunButton::CFunButton(const RECT& rect, CWnd* parent, UINT normal)
    : normalBitmap(normal),
      pressedBitmaps{normal, normal, normal},
      hoverBitmaps{normal, normal, normal},
      currentBitmap(normal),
      savedBitmap(normal),
      helpId(0),
      helpTimer(0),
      isPressed(FALSE),
      greyed(FALSE),
      pressedGreyed(FALSE) {
  HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_FUNBUTTON_CURSOR));
  const char* className = AfxRegisterWndClass(CS_OWNDC | CS_HREDRAW | CS_VREDRAW, cursor);
  if (className)
    Create(className, "3FunButton Wnd", WS_CHILD | WS_VISIBLE, rect, parent, FUNBUTTON_ID);
  if (m_hWnd) MoveWindow(&rect, TRUE);
  for (int a = 0; a < AREAS; ++a) regions[a].CreatePolygonRgn(kAreas[a], 6, WINDING);
}

CFunButton::~CFunButton() {
  // Done in this class's own destructor, while its message map still applies, so that OnDestroy
  // stops the help and releases the capture.
  if (m_hWnd) DestroyWindow();
}

void CFunButton::SetScanBitmaps(UINT pressedId, UINT hoverId) {
  pressedBitmaps[SCAN] = pressedId;
  hoverBitmaps[SCAN] = hoverId;
}

void CFunButton::SetPreviewBitmaps(UINT pressedId, UINT hoverId) {
  pressedBitmaps[PREVIEW] = pressedId;
  hoverBitmaps[PREVIEW] = hoverId;
}

void CFunButton::SetCloseBitmaps(UINT pressedId, UINT hoverId) {
  pressedBitmaps[CLOSE] = pressedId;
  hoverBitmaps[CLOSE] = hoverId;
}

int CFunButton::areaAt(CPoint point) const {
  for (int a = 0; a < AREAS; ++a)
    if (regions[a].m_hObject && regions[a].PtInRegion(point)) return a;
  return AREAS;
}

void CFunButton::stopHelp() {
  DestroyBubble(helpBubble);
  if (m_hWnd) KillTimer(FUNBUTTON_TIMER);
  helpTimer = 0;
}

void CFunButton::OnMouseMove(UINT, CPoint point) {
  // Moves are ignored while the button is down, so the pressed picture stays until the release.
  if (isPressed) {
    Default();
    return;
  }
  const int area = areaAt(point);
  if (area < AREAS) {
    currentBitmap = hoverBitmaps[area];
    helpId = kAreaTips[area];
    if (!helpTimer) {
      // Until the timer places it, the bubble is an empty box at the
      // screen's top-left corner.
      if (!helpBubble) helpBubble = new BubbleWnd(this);
      helpTimer = SetTimer(FUNBUTTON_TIMER, 1000);
    }
    if (!mouseCaptured) {
      // The capture keeps mouse moves coming after the pointer has left the window; without it the
      // hover picture and the tip would stay.
      SetCapture();
      mouseCaptured = TRUE;
    }
  } else {
    currentBitmap = normalBitmap;
    if (mouseCaptured) {
      ::ReleaseCapture();
      mouseCaptured = FALSE;
    }
    stopHelp();
  }
  if (currentBitmap != lastDrawnBitmap) Invalidate();
  lastDrawnBitmap = currentBitmap;
  Default();
}

void CFunButton::OnLButtonDown(UINT, CPoint point) {
  Default();
  isPressed = TRUE;
  pressedGreyed = greyed;
  stopHelp();
  savedBitmap = currentBitmap;
  const int area = areaAt(point);
  if (area < AREAS) currentBitmap = pressedBitmaps[area];
  Invalidate();
}

void CFunButton::OnLButtonUp(UINT, CPoint point) {
  const int area = areaAt(point);
  // A refused press still sends a message, with FUNBUTTON_NONE; Close works even when the press
  // began greyed.
  const bool refused = pressedGreyed && (area == SCAN || area == PREVIEW);
  const WPARAM code = area < AREAS && !refused ? kAreaCodes[area] : FUNBUTTON_NONE;
  // Kept in a local, since m_hWnd cannot be read once the parent has deleted this object.
  HWND self = m_hWnd;
  ::SendMessageA(::GetParent(self), WM_FUNBUTTON, code, 0);
  // The parent may have destroyed this button while it handled the click.
  if (!::IsWindow(self)) return;
  if (code != FUNBUTTON_CLOSE) {
    currentBitmap = savedBitmap;
    Invalidate();
  }
  Default();
  isPressed = FALSE;
  pressedGreyed = FALSE;
}

void CFunButton::OnTimer(UINT_PTR id) {
  if (id == FUNBUTTON_TIMER && helpBubble) {
    POINT cursorAt;
    ::GetCursorPos(&cursorAt);
    // The timer is not stopped here, so the tip is placed again at the cursor about once a second
    // until stopHelp kills it.
    helpBubble->ShowTip(helpId, cursorAt.x, cursorAt.y + 10);
  }
  Default();
}

void CFunButton::OnPaint() {
  CPaintDC dc(this);
  CBitmap picture;
  CDC memory;
  if (!picture.LoadBitmap(currentBitmap) || !memory.CreateCompatibleDC(&dc)) return;
  HGDIOBJ old = memory.SelectObject(picture.m_hObject);
  RECT client;
  GetClientRect(&client);
  // Greys the freshly loaded copy of the picture, so the first paint after the busy state has its
  // colours back.
  if (greyed) greyAreas(memory, client.right, client.bottom);
  dc.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CFunButton::GreyScanAndPreview(BOOL grey) {
  grey = grey ? TRUE : FALSE;
  if (grey == greyed) return;
  greyed = grey;
  if (!m_hWnd) return;
  Invalidate();
  UpdateWindow();
}

void CFunButton::greyAreas(HDC dc, int width, int height) const {
  if (width <= 0 || height <= 0) return;
  // Read back as 32-bit pixels, each pixel of the two areas turned to a
  // light grey of its brightness, and written back.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height stores the rows top down, so that y * width + x below finds the same pixel
  // as the regions' coordinates.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP copy = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC copyDc = copy ? ::CreateCompatibleDC(dc) : nullptr;
  if (copyDc) {
    HGDIOBJ old = ::SelectObject(copyDc, copy);
    ::BitBlt(copyDc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!regions[SCAN].PtInRegion(x, y) && !regions[PREVIEW].PtInRegion(x, y)) continue;
        DWORD& p = pixels[y * width + x];
        const DWORD r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // One part brightness to two parts 0xC0 (192): black gives 384 / 3 = 128 and white (255 +
        // 384) / 3 = 213, so the picture stays faintly visible between these two greys.
        const DWORD level = ((r * 30 + g * 59 + b * 11) / 100 + 2 * 0xC0) / 3;
        p = (level << 16) | (level << 8) | level;
      }
    ::BitBlt(dc, 0, 0, width, height, copyDc, 0, 0, SRCCOPY);
    ::SelectObject(copyDc, old);
    ::DeleteDC(copyDc);
  }
  if (copy) ::DeleteObject(copy);
}

void CFunButton::OnDestroy() {
  stopHelp();
  if (mouseCaptured) {
    ::ReleaseCapture();
    mouseCaptured = FALSE;
  }
  Default();
}
