// Saving and loading a desktop archive of 1000 stacks of three pages with
// thumbnail caches, as ratios to writing and reading the same bytes with
// one file call each.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "TempFolder.h"

namespace {

// Seconds since an arbitrary start, so only the difference of two calls means anything.
double now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / f.QuadPart;
}

}  // namespace

int main() {
  TempFolder folder;
  CKivApp app;
  const std::string profile = folder.file("KIV.INI");
  app.m_pszProfileName = profile.c_str();
  app.SetProgramFolder((folder.path() + "\\").c_str());
  CreateDirectoryA(app.desktopFolder, nullptr);
  CreateDirectoryA(app.dataFolder, nullptr);
  auto doc = std::make_unique<CKivDoc>();
  // 78 x 39 pixels at four bytes each are 12,168 bytes a page, about 36.5 MB of caches over the
  // 3000 pages.
  const int cacheBytes = 78 * 4 * 39;
  for (int s = 0; s < 1000; ++s) {
    CImageGroup* stack = nullptr;
    for (int p = 0; p < 3; ++p) {
      // The desktop's own page files, there as the load expects them.
      char path[MAX_PATH];
      // Numbers run from 1 to 3000 without a gap or repeat: stack 2, page 1 gives 2 * 3 + 1 + 1 =
      // 8, so img00008.xxx.
      wsprintfA(path, "%s\\img%05d.xxx", static_cast<const char*>(app.desktopFolder), s * 3 + p + 1);
      TempFolder::writeFile(path, {});
      auto* page = new CImage("Copy of a scanned page", path, 0, 0, 0, kNoImage);
      page->iconCache = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cacheBytes);
      page->iconCacheSize = cacheBytes;
      page->iconCacheWidth = 78;
      page->iconCacheHeight = 39;
      // The group is built around its first page; the other two are appended to it.
      if (!stack) {
        stack = new CImageGroup("A stack of three pages", page, s % 10);
      } else {
        stack->AddPage(page);
      }
    }
    doc->desktop.AddTail(stack);
  }
  const double saveStart = now();
  if (!doc->OnSaveDocument(app.archivePath)) return 1;
  const double save = now() - saveStart;
  // Read back outside the timed spans, so that the plain write below handles exactly the bytes the
  // save produced.
  const std::vector<unsigned char> bytes = TempFolder::readFile(std::string(app.archivePath));
  const std::string raw = folder.file("raw.bin");
  const double writeStart = now();
  TempFolder::writeFile(raw, bytes);
  const double write = now() - writeStart;
  // A second, empty document takes the load, and it is built before the clock starts.
  auto loaded = std::make_unique<CKivDoc>();
  const double loadStart = now();
  if (!loaded->OnOpenDocument(app.archivePath)) return 1;
  const double load = now() - loadStart;
  const double readStart = now();
  const std::vector<unsigned char> back = TempFolder::readFile(raw);
  const double read = now() - readStart;
  std::printf("desktop archive, 1000 stacks x 3 pages, %zu bytes: save %.3f s (%.1f x one write), load %.3f s (%.1f x one read)\n",
              bytes.size(), save, save / write, load, load / read);
  // Only the sizes are compared, and slow times do not fail the run: the ratios are for reading,
  // not a limit.
  return back.size() == bytes.size() ? 0 : 1;
}
