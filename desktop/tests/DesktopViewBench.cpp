// Repainting the desktop view over 1000 stacks from their cached
// thumbnails, and a full relayout (all item windows made again), as ratios
// to blitting the same cached bits into a memory DC.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "DesktopItemWnd.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "TempFolder.h"

namespace {

// Saves one light page of 120 by 160 pixels for all the stacks to share. The image is deleted
// whether or not the save worked, so the result is kept in ok first.
bool writePage(const std::string& path) {
  // DIB rows end on 32-bit boundaries: 120 pixels of 24 bits are 2880 bits, rounded to 360 bytes,
  // so the pixels take 57600 bytes after the 40 of the header.
  const int width = 120, height = 160, stride = ((width * 24 + 31) / 32) * 4;
  std::vector<unsigned char> dib(40 + stride * height, 200);
  BITMAPINFOHEADER h = {40, width, height, 1, 24, BI_RGB, 0, 3780, 3780, 0, 0};
  memcpy(dib.data(), &h, 40);
  const int image = IMG_import_dib(dib.data());
  if (image <= 0) return false;
  const bool ok = IMG_save_file(image, path.c_str(), IMAGE_FORMAT_BMP) == 0;
  IMG_delete_image(image);
  return ok;
}

// The cached bits of the shown pages, put into a bitmap and blitted into a
// memory DC one by one: what a repaint cannot do with less.
double blitCaches(const std::vector<CImage*>& pages, HDC screen) {
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP target = ::CreateCompatibleBitmap(screen, 94, 130);
  HGDIOBJ oldTarget = ::SelectObject(memory, target);
  HDC source = ::CreateCompatibleDC(screen);
  // The clock starts after the target and both DCs are made, so only the work done per page is
  // timed.
  const auto start = std::chrono::steady_clock::now();
  for (CImage* page : pages) {
    HBITMAP bits = ::CreateCompatibleBitmap(screen, page->iconCacheWidth, page->iconCacheHeight);
    ::SetBitmapBits(bits, static_cast<DWORD>(page->iconCacheSize), ::GlobalLock(page->iconCache));
    ::GlobalUnlock(page->iconCache);
    // A bitmap cannot be deleted while a DC holds it, so the former one goes back into the DC
    // before each DeleteObject.
    HGDIOBJ old = ::SelectObject(source, bits);
    ::BitBlt(memory, 8, 20, page->iconCacheWidth, page->iconCacheHeight, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteObject(bits);
  }
  ::GdiFlush();
  // GDI may batch its calls; without the flush above, the clock could be read before the blits are
  // done.
  const double ms = benchMsSince(start);
  ::DeleteDC(source);
  ::SelectObject(memory, oldTarget);
  ::DeleteObject(target);
  ::DeleteDC(memory);
  return ms;
}

}  // namespace

int main() {
  TempFolder folder;
  CKivApp app;
  const std::string profile = folder.file("KIV.INI");
  app.m_pszProfileName = profile.c_str();
  app.SetProgramFolder((folder.path() + "\\").c_str());
  CreateDirectoryA(app.desktopFolder, nullptr);
  app.deepColor = 1;
  if (!CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr))) return 1;
  const std::string path = folder.file("page.bmp");
  if (!writePage(path)) return 1;
  auto doc = std::make_unique<CKivDoc>();
  // The unique_ptr owns the document. Left at TRUE, the document would also delete itself when its
  // last view closes.
  doc->m_bAutoDelete = FALSE;
  std::vector<CImage*> pages;
  // Every stack has one page of the same file. The pointers are kept so that the pages the paint
  // has reached can be picked out later.
  for (int s = 0; s < 1000; ++s) {
    auto* page = new CImage("A scanned page", path.c_str(), 1, 0, 0, kNoImage);
    pages.push_back(page);
    doc->desktop.AddTail(new CImageGroup("A scanned page", page, 0));
  }
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKivView);
  context.m_pCurrentDoc = doc.get();
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context)) return 1;
  // InitialUpdateFrame takes the show command from the application only for its main window, so
  // both fields are set before it.
  app.m_pMainWnd = frame;
  app.m_nCmdShow = SW_SHOWNORMAL;
  frame->InitialUpdateFrame(doc.get(), TRUE);
  frame->SetWindowPos(nullptr, 0, 0, 1000, 800, SWP_NOZORDER | SWP_NOACTIVATE);
  CView* view = frame->GetActiveView();
  // The first paint loads the shown pages and fills their caches.
  auto repaint = [&] {
    // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN takes in the item windows,
    // so the whole repaint falls inside the timed span.
    const auto start = std::chrono::steady_clock::now();
    ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    return benchMsSince(start);
  };
  repaint();
  std::vector<CImage*> shown;
  for (CImage* page : pages)
    if (page->iconCache) shown.push_back(page);
  // An empty list would also make the modulo below divide by zero.
  if (shown.empty()) return 1;
  HDC screen = ::GetDC(nullptr);
  std::printf("desktop view, 1000 stacks, %zu shown:\n", shown.size());
  const BenchFigure paint = benchRuns(15, repaint);
  const BenchFigure blits = benchRuns(15, [&] { return blitCaches(shown, screen); });
  printFigure("repaint of the shown item windows", paint);
  printFigure("the same cached bits blitted into a memory DC", blits);
  printRatio("repaint / blits", paint, blits, 4.0);
  // A relayout makes all 1000 windows again; set against blitting all caches
  // there are (the shown ones, repeated to 1000).
  std::vector<CImage*> thousand;
  // With 40 pages shown, entry 40 is page 0 again and entry 999 is page 39.
  for (size_t i = 0; i < 1000; ++i) thousand.push_back(shown[i % shown.size()]);
  const BenchFigure relayout = benchRuns(5, [&] {
    const auto start = std::chrono::steady_clock::now();
    doc->UpdateAllViews(nullptr, kHintRelayout);
    return benchMsSince(start);
  });
  const BenchFigure allBlits = benchRuns(5, [&] { return blitCaches(thousand, screen); });
  printFigure("relayout (hint 2) of 1000 stacks", relayout);
  printFigure("1000 cached thumbnails blitted into a memory DC", allBlits);
  printRatio("relayout / blits", relayout, allBlits, 20.0);
  ::ReleaseDC(nullptr, screen);
  // The view still refers to the document, so the frame goes before doc is released at the end of
  // main.
  frame->DestroyWindow();
  return 0;
}
