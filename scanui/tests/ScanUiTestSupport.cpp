/*
 * Gives the window tests one shared host window and exact comparisons of drawn pixels with bitmap
 * resources. A comparison loads the resource into a canvas of its own size, then walks both pixel
 * by pixel.
 */
#include "ScanUiTestSupport.h"

#include <memory>

#include "WinApp.h"

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
  ON_MESSAGE(WM_FUNBUTTON, OnFunButton)
END_MESSAGE_MAP()

HostWindow* sharedHost(int x, int y, int width, int height) {
  // Created on the first call and kept until the process ends; later calls move it and clear its
  // records, so one test's counts do not reach the next.
  static HostWindow* host = new HostWindow;
  host->MoveWindow(x, y, width, height, TRUE);
  host->funCodes.clear();
  host->steps = 0;
  host->markerMoves.clear();
  host->imageBottom = 0;
  host->paperLengthShown = 0;
  ::SetForegroundWindow(*host);
  ::SetActiveWindow(*host);
  host->SetFocus();
  return host;
}

SIZE ScanUiTest::bitmapSize(UINT id) {
  SIZE size = {0, 0};
  HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
  if (!bitmap) return size;
  BITMAP info = {};
  ::GetObjectA(bitmap, sizeof info, &info);
  ::DeleteObject(bitmap);
  size.cx = info.bmWidth;
  size.cy = info.bmHeight;
  return size;
}

bool ScanUiTest::loadPicture(UINT id, std::unique_ptr<MemoryCanvas>& out) {
  HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
  if (!bitmap) return false;
  BITMAP info = {};
  ::GetObjectA(bitmap, sizeof info, &info);
  out = std::make_unique<MemoryCanvas>(info.bmWidth, info.bmHeight);
  HDC memory = ::CreateCompatibleDC(out->dc());
  // The old object goes back in before the clean-up, because GDI does not delete a bitmap that is
  // still selected into a DC.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(out->dc(), 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
  return true;
}

bool ScanUiTest::showsBitmap(HDC dc, UINT id, int x, int y) {
  std::unique_ptr<MemoryCanvas> picture;
  if (!loadPicture(id, picture)) return false;
  for (int j = 0; j < picture->height(); ++j)
    for (int i = 0; i < picture->width(); ++i)
      if (::GetPixel(dc, x + i, y + j) != picture->pixel(i, j)) return false;
  return true;
}
