/*
 * Keeps an ordered list of page images that the stack owns and works on them by walking that list.
 * The rotating, flipping, inverting, saving and rendering methods return FALSE at the first
 * failure and leave an error code in lastError for the caller. Recognised text hangs on textPath:
 * once the pages have changed or been joined by others, DeleteTextFiles drops it, since it no
 * longer matches them. Serialize stores and rebuilds the stack, and works with an ArchiveLoadScope
 * held by the reader so that no page gets two owners. The free functions at the end load an image
 * file, a second time at reduced size when the full size does not fit.
 */
#include "ImageGroup.h"

#include <set>

#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"

// The versionable flag lets Serialize take archives of an older schema and branch on the number. A
// change to the stored fields needs a higher number here and a matching branch there.
IMPLEMENT_SERIAL(CImageGroup, CObject, VERSIONABLE_SCHEMA | 8)

namespace {

// Null outside a load, and claim then does nothing. Each thread has its own pointer, so loads on
// two threads do not mix their objects.
thread_local std::set<const CObject*>* claimed = nullptr;

}  // namespace

// Only one scope may live on a thread at a time: the constructor replaces the pointer and the
// destructor sets it to null.
ArchiveLoadScope::ArchiveLoadScope() { claimed = new std::set<const CObject*>; }

ArchiveLoadScope::~ArchiveLoadScope() {
  delete claimed;
  claimed = nullptr;
}

void ArchiveLoadScope::claim(const CObject* object) {
  if (!claimed) return;
  // The second member of insert's result is false when the pointer is already in the set.
  if (!claimed->insert(object).second) AfxThrowArchiveException(CArchiveException::badIndex);
}

CImageGroup::CImageGroup() : CImageGroup("", nullptr, 0) {}

// A null firstPage gives an empty stack, which is how the default constructor starts before
// Serialize fills it. An empty textPath means that no text has been recognised.
CImageGroup::CImageGroup(const char* title, CImage* firstPage, int folderId)
    : title(title),
      lastError(0),
      selectionOrder(0),
      redrawFlags(0),
      removalMark(0),
      savedOrder(0),
      inBand(0),
      folderId(folderId),
      searchMark(0),
      textPath(),
      captionHeight(0) {
  if (firstPage) pages.AddTail(firstPage);
}

// Deleting a stack also deletes its text files from disk. Where they must outlive the object,
// ForgetTextFile has to be called first.
CImageGroup::~CImageGroup() {
  while (!pages.IsEmpty()) delete static_cast<CImage*>(pages.RemoveHead());
  DeleteTextFiles();
}

// Numbers count from 1, and 0, negatives or numbers past the end give null. The list is walked
// from its head, so the cost grows with the number.
CImage* CImageGroup::GetPage(int number) const {
  if (number < 1) return nullptr;
  POSITION pos = pages.GetHeadPosition();
  for (int i = 1; pos; ++i) {
    CObject* page = pages.GetNext(pos);
    if (i == number) return static_cast<CImage*>(page);
  }
  return nullptr;
}

// The caller owns the page from here on, as the destructor no longer finds it in the list.
CImage* CImageGroup::RemoveFirstPage() {
  return pages.IsEmpty() ? nullptr : static_cast<CImage*>(pages.RemoveHead());
}

// Moves the pages rather than copying them, so other ends up empty and its destructor has no page
// left to delete. other must be a different stack, since a list that feeds itself would not run
// empty.
void CImageGroup::AppendStack(CImageGroup* other) {
  while (!other->pages.IsEmpty()) pages.AddTail(other->pages.RemoveHead());
  // The text covered only the pages from before the join.
  DeleteTextFiles();
}

BOOL CImageGroup::HasReadOnlyPage() const {
  for (POSITION pos = pages.GetHeadPosition(); pos;)
    if (static_cast<CImage*>(pages.GetNext(pos))->readOnly) return TRUE;
  return FALSE;
}

BOOL CImageGroup::HasLargePage() const {
  for (POSITION pos = pages.GetHeadPosition(); pos;)
    if (static_cast<CImage*>(pages.GetNext(pos))->large) return TRUE;
  return FALSE;
}

// Returns the first nonzero code a page reports, unchanged. 0 means that no page objected, which
// is also the answer for an empty stack.
int CImageGroup::CheckLimits(int minDpi, int maxDpi, int minBits, int maxBits) const {
  for (POSITION pos = pages.GetHeadPosition(); pos;) {
    const int result = static_cast<CImage*>(pages.GetNext(pos))->CheckLimits(minDpi, maxDpi, minBits, maxBits);
    if (result) return result;
  }
  return 0;
}

// A negative handle means the page could not be loaded. Pages loaded before it stay loaded, and
// lastError is not set here.
BOOL CImageGroup::LoadAllPages() {
  for (POSITION pos = pages.GetHeadPosition(); pos;)
    if (static_cast<CImage*>(pages.GetNext(pos))->EnsureLoaded() < 0) return FALSE;
  return TRUE;
}

// Calls one CImage method on the pages in turn. If one fails, the pages before it keep their
// change.
BOOL CImageGroup::eachPage(BOOL (CImage::*operation)()) {
  CKivApp* app = KivApp();
  // Each page gets an equal share of the progress line: with 3 pages the step is 33 and the ranges
  // are 0 to 33, 33 to 66 and 66 to 99. The lower bound of 1 avoids dividing by zero for an empty
  // stack.
  const int step = 100 / std::max(1, GetPageCount());
  int done = 0;
  for (POSITION pos = pages.GetHeadPosition(); pos;) {
    CImage* page = static_cast<CImage*>(pages.GetNext(pos));
    app->PushProgressRange(0, 100, done, done + step);
    const BOOL ok = (page->*operation)();
    // Popped before the result is tested, so that a failing page does not leave its range in
    // force.
    app->PopProgressRange();
    if (!ok) {
      lastError = page->lastError;
      return FALSE;
    }
    done += step;
  }
  // The text was read from the pictures as they were before the change.
  DeleteTextFiles();
  return TRUE;
}

BOOL CImageGroup::RotateRight() { return eachPage(&CImage::RotateRight); }
BOOL CImageGroup::RotateLeft() { return eachPage(&CImage::RotateLeft); }
BOOL CImageGroup::FlipHorizontal() { return eachPage(&CImage::FlipHorizontal); }
BOOL CImageGroup::FlipVertical() { return eachPage(&CImage::FlipVertical); }
BOOL CImageGroup::InvertColors() { return eachPage(&CImage::InvertColors); }

// Each SaveAs call names the same temporary file, so the first page creates it and the later ones
// are added to it. lastError is -4 when the temporary file cannot be made or put in place,
// otherwise the failing page's own code.
BOOL CImageGroup::SaveToFile(const char* path, int format, int conversion) {
  // The pages go into a new file beside the target, which takes the
  // target's place only once every page is in: a failure leaves the old
  // file as it was.
  CKivApp* app = KivApp();
  char temporary[MAX_PATH];
  if (!CFile::MakeTemporaryBeside(path, "kiv", temporary)) {
    lastError = -4;
    return FALSE;
  }
  // Empty, it would be taken for a file to add the pages to.
  ::DeleteFileA(temporary);
  const int step = 100 / std::max(1, GetPageCount());
  int done = 0;
  for (POSITION pos = pages.GetHeadPosition(); pos;) {
    CImage* page = static_cast<CImage*>(pages.GetNext(pos));
    app->PushProgressRange(0, 100, done, done + step);
    const BOOL ok = page->SaveAs(temporary, format, conversion);
    app->PopProgressRange();
    if (!ok) {
      ::DeleteFileA(temporary);
      lastError = page->lastError;
      return FALSE;
    }
    done += step;
  }
  // Up to this point the target has not been written to.
  if (!CFile::ReplaceFlushed(temporary, path)) {
    ::DeleteFileA(temporary);
    lastError = -4;
    return FALSE;
  }
  return TRUE;
}

// lastError is set only when the rendering itself fails. A number without a page returns FALSE and
// leaves the earlier code standing.
BOOL CImageGroup::RenderPage(HDC dc, int number, int percent, int brightness, int contrast) {
  CImage* page = GetPage(number);
  if (!page) return FALSE;
  if (page->Render(dc, percent, brightness, contrast)) return TRUE;
  lastError = page->lastError;
  return FALSE;
}

// Only the first page is copied, and an empty stack gives FALSE.
BOOL CImageGroup::CopyImage() {
  CImage* page = GetFirstPage();
  return page && page->CopyToClipboard();
}

// Deletes the plain text file, then the page files that share its stem, and empties textPath so
// that a second call does nothing.
void CImageGroup::DeleteTextFiles() {
  if (!textPath[0]) return;
  // Only files of the Data folder are the program's text files.
  if (!CKivApp::IsInFolder(textPath, KivApp()->dataFolder)) {
    // The path is forgotten, but its file stays.
    textPath[0] = '\0';
    return;
  }
  ::DeleteFileA(textPath);
  // Turns the path into a search pattern: "D:\Data\ab.txt" is cut to "D:\Data\ab", becomes
  // "D:\Data\ab.pda", loses its folder to give "ab.pda", and ends as "ab*.pda".
  CString pattern(textPath);
  const int dot = pattern.ReverseFind('.');
  // A dot counts only behind the last backslash. In "D:\My.Data\ab" it belongs to the folder, and
  // cutting there would lose the file name.
  if (dot > pattern.ReverseFind('\\')) pattern = pattern.Left(dot);
  pattern += ".pda";
  pattern = pattern.Mid(pattern.ReverseFind('\\') + 1);
  // The OCR page files "stem-NN.pda" of this text.
  CString stem = pattern.Left(pattern.GetLength() - 4) + "*.pda";
  CKivApp::DeleteFiles(KivApp()->dataFolder, stem);
  textPath[0] = '\0';
}

void CImageGroup::DeleteOwnedFiles() { DeleteOwnedFiles(CKivDoc::LivePageClaims()); }

void CImageGroup::DeleteOwnedFiles(const CPageFileClaims& claims) {
  // A file that a page still on the desktop or in the bin stands for stays.
  for (POSITION pos = pages.GetHeadPosition(); pos;) {
    CImage* page = static_cast<CImage*>(pages.GetNext(pos));
    // Only the files go. The page objects stay in the list until the stack is destroyed.
    if (!page->linked && !claims.StandsFor(page->path)) ::DeleteFileA(page->path);
  }
}

// Draws from back to front: frame, caption, picture, then the marks. The caption comes before the
// picture because its measured height decides where the picture starts.
void CImageGroup::DrawThumbnail(HDC dc, const RECT& cell, BOOL partial) {
  RECT inner = cell;
  ::InflateRect(&inner, -8, -8);
  // Bits of redrawFlags: 1 the frame, 2 the caption, 4 the picture. A partial draw with 5 renews
  // frame and picture and leaves the caption on screen.
  const bool drawFrame = !partial || (redrawFlags & 1);
  const bool drawCaption = !partial || (redrawFlags & 2);
  const bool drawPicture = !partial || (redrawFlags & 4);
  const int saved = ::SaveDC(dc);
  // The frame bitmap also fills the inside of the card. When only the frame is renewed, the inside
  // is clipped out so that caption and picture survive.
  if (partial && !drawCaption && !drawPicture) ::ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  HINSTANCE program = ::GetModuleHandleA(nullptr);
  if (drawFrame) {
    const bool several = GetPageCount() > 1;
    const UINT frameId = several ? (selectionOrder ? IDB_FRAME_STACK_SELECTED : IDB_FRAME_STACK)
                                 : (selectionOrder ? IDB_FRAME_PAGE_SELECTED : IDB_FRAME_PAGE);
    if (HBITMAP frame = ::LoadBitmapA(program, MAKEINTRESOURCEA(frameId))) {
      BITMAP info = {};
      ::GetObjectA(frame, sizeof info, &info);
      HDC memory = ::CreateCompatibleDC(dc);
      // The old bitmap is kept to be selected back, as GDI does not delete a bitmap that is still
      // selected into a DC.
      HGDIOBJ old = ::SelectObject(memory, frame);
      ::BitBlt(dc, cell.left, cell.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
      ::DeleteObject(frame);
    }
    // selectionOrder is the stack's place in the selection, 0 when unselected. Its number goes
    // into a badge 24 pixels wide at the top: a cell from 0 to 100 has its centre at 50 and the
    // badge from 38 to 62.
    if (selectionOrder >= 1) {
      const int centre = (cell.left + cell.right) / 2;
      ::RoundRect(dc, centre - 12, cell.top, centre + 12, cell.top + 8, 2, 2);
      // Smoothed at this size the digit fades into a few pale pixels.
      HFONT font = ::CreateFontA(8, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
      HGDIOBJ oldFont = ::SelectObject(dc, font);
      ::SetTextColor(dc, RGB(255, 0, 0));
      ::SetBkMode(dc, TRANSPARENT);
      char number[16];
      wsprintfA(number, "%d", selectionOrder);
      RECT badge = {centre - 12, cell.top, centre + 12, cell.top + 8};
      ::DrawTextA(dc, number, -1, &badge, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
      ::SelectObject(dc, oldFont);
      ::DeleteObject(font);
    }
  }
  CImage* first = GetFirstPage();
  if (drawCaption) {
    CString text;
    // State 0 shows the title, with a second line giving the count when there are several pages.
    // Another state shows the reason for the failed load instead, and codes outside -1 to -3 share
    // the general message.
    const int state = first ? first->state : 0;
    if (state == 0 && GetPageCount() <= 1) {
      text = title;
    } else if (state == 0) {
      CString count, images, pagesText;
      count.Format("%d", GetPageCount());
      images.LoadString(IDS_IMAGES);
      AfxFormatString2(pagesText, IDS_COUNT_OF, count, images);
      text.Format("%s\n(%s)", static_cast<const char*>(title), static_cast<const char*>(pagesText));
    } else {
      const UINT reason = state == -1 ? IDS_OUT_OF_MEMORY : state == -2 ? IDS_FILE_NOT_FOUND
                          : state == -3 ? IDS_CORRUPTED : IDS_LOAD_ERROR;
      CString why;
      why.LoadString(reason);
      text.Format("%s\n[%s]", static_cast<const char*>(title), static_cast<const char*>(why));
    }
    // Sized by its characters, so the cell keeps room above the capitals:
    // in a cell of 10 pixels the dots of a capital umlaut are lost.
    HFONT font = ::CreateFontA(-10, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    RECT area = inner;
    // DrawText returns the height of the wrapped text. It is kept in a field because a later
    // partial draw may renew the picture without the caption.
    captionHeight = ::DrawTextA(dc, text, -1, &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
  }
  if (drawPicture && first) {
    RECT picture = inner;
    // In a cell from 0 to 100 the inside runs from 8 to 92, so a caption 24 high puts the
    // picture's top at 33. A caption that fills the inside leaves no room, and the picture is
    // skipped.
    picture.top += captionHeight + 1;
    if (picture.top < picture.bottom) first->Draw(dc, picture);
  }
  ::RestoreDC(dc, saved);
  // Drawn after RestoreDC, as the clipping set for a frame-only draw would cut into the icons.
  if (first && (first->readOnly || first->large))
    ::DrawIconEx(dc, 1, 1, ::LoadIconA(program, MAKEINTRESOURCEA(IDI_LOCKED)), 16, 16, 0, nullptr, DI_NORMAL);
  if (textPath[0])
    ::DrawIconEx(dc, 1, 1, ::LoadIconA(program, MAKEINTRESOURCEA(IDI_HAS_TEXT)), 16, 16, 0, nullptr, DI_NORMAL);
}

void CImageGroup::ShowInfo() {
  for (POSITION pos = pages.GetHeadPosition(); pos;) static_cast<CImage*>(pages.GetNext(pos))->ShowInfo();
}

void CImageGroup::SaveTitles() {
  for (POSITION pos = pages.GetHeadPosition(); pos;) static_cast<CImage*>(pages.GetNext(pos))->SaveTitle();
}

void CImageGroup::RestoreTitles() {
  for (POSITION pos = pages.GetHeadPosition(); pos;) static_cast<CImage*>(pages.GetNext(pos))->RestoreTitle();
}

// Loading must read the fields in exactly the order in which storing writes them, with the page
// count ahead of the pages.
void CImageGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << title << static_cast<DWORD>(selectionOrder) << static_cast<DWORD>(removalMark)
       << static_cast<DWORD>(folderId) << CString(textPath);
    ar.WriteCount(static_cast<DWORD>(pages.GetCount()));
    for (POSITION pos = pages.GetHeadPosition(); pos;) ar.WriteObject(pages.GetNext(pos));
    return;
  }
  const UINT schema = ar.GetObjectSchema();
  CKivApp* app = KivApp();
  // The mark lives in the application and is not reset here, so this stack and those read after it
  // skip the folder and text fields.
  if (schema < 8) app->olderSchemaSeen = 1;
  DWORD order = 0, mark = 0;
  ar >> title >> order >> mark;
  selectionOrder = static_cast<int>(order);
  removalMark = static_cast<int>(mark);
  if (!app->olderSchemaSeen) {
    DWORD folder = 0;
    CString text;
    ar >> folder >> text;
    folderId = static_cast<int>(folder);
    // Copies at most 259 characters and the final zero. The length test below therefore looks at
    // text, not at the copy, to reject a path that was cut.
    lstrcpynA(textPath, text, MAX_PATH);
    // Text files live in the Data folder only: another path is not ours to
    // delete when the text is dropped.
    if (textPath[0] && (text.GetLength() >= MAX_PATH || !CKivApp::IsInFolder(textPath, app->dataFolder) ||
                        ::GetFileAttributesA(textPath) == INVALID_FILE_ATTRIBUTES))
      textPath[0] = '\0';
  }
  try {
    const DWORD count = ar.ReadCount();
    for (DWORD i = 0; i < count; ++i) {
      CObject* page = ar.ReadObject(RUNTIME_CLASS(CImage));
      // A stored null is refused, because the walks over the list use its entries without a test.
      if (!page) AfxThrowArchiveException(CArchiveException::badClass);
      // Claimed before it is added: if this throws, the page is not in this list and only its
      // first owner deletes it.
      ArchiveLoadScope::claim(page);
      pages.AddTail(page);
    }
    // Every stack holds a page: the per-page progress shares rely on it.
    if (pages.IsEmpty()) AfxThrowArchiveException(CArchiveException::generic);
  } catch (...) {
    // A stack of a failed load goes without taking its text files along.
    ForgetTextFile();
    // Pages read before the failure stay in the list, and the destructor frees them.
    throw;
  }
}

// A page of 10000 by 10000 at 24 bits has 300000000 bytes. A factor of 5 leaves 12000000, still
// too many, and 6 leaves 8333333, which is below 8388608, so the result is 6.
int ReductionFactor(int width, int height, int bitsPerPixel) {
  // 64-bit arithmetic: a large page's byte count passes 2^31.
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bitsPerPixel / 8;
  // Divided by s twice, since width and height both shrink by it.
  for (int s = 2; s <= 99; ++s)
    if (bytes / s / s < 8388608) return s;
  return 0;
}

// Tries the full size first. Only the result -1 leads to a second, reduced attempt; success or
// another error is returned at once.
int LoadImageFile(const char* path, int* reduced, int index, BOOL progress) {
  *reduced = 0;
  // Another program may hold the file open, even for writing (a virus
  // scanner, an indexer, the source that made it): the load shares it all.
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -2;
  int counter = 0;
  if (progress) IMG_set_progress(&counter, ImageProgressCallback, 1);
  int result = IMG_load_open_file(file, 0, index);
  // The library holds the address of the local counter, so the callback is taken off again as soon
  // as the load returns.
  if (progress) IMG_set_progress(nullptr, nullptr, 0);
  if (result != -1) {
    ::CloseHandle(file);
    return result;
  }
  BITMAPINFOHEADER header = {};
  const int info = IMGLOW_get_fileinfo(path, &header);
  if (info < 0) {
    ::CloseHandle(file);
    return info;
  }
  const int factor = ReductionFactor(header.biWidth, header.biHeight, header.biBitCount);
  if (!factor) {
    ::CloseHandle(file);
    return -1;
  }
  // Sets the size for the next load, 1666 by 1666 for a side of 10000 and factor 6. The call with
  // zeros after the load ends this, so that later loads are not reduced.
  IMG_reduce_next(header.biWidth / factor, header.biHeight / factor);
  result = IMG_load_open_file(file, 0, index);
  IMG_reduce_next(0, 0);
  ::CloseHandle(file);
  if (result < 0) return result;
  HGLOBAL dib = IMG_get_dib(result, nullptr, nullptr, nullptr);
  if (auto* loaded = dib ? static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib)) : nullptr) {
    // Fewer pixels over the same paper: dividing the resolution as well keeps the page's physical
    // size. 11811 pixels per metre, about 300 dpi, become 1968 with factor 6.
    loaded->biXPelsPerMeter /= factor;
    loaded->biYPelsPerMeter /= factor;
    ::GlobalUnlock(dib);
  }
  *reduced = 1;
  return result;
}

// Counts its own calls in the variable handed over by LoadImageFile: the 50th call of 200 reports
// 25 percent. A total below 1 reports 1 and avoids the division.
int WINAPI ImageProgressCallback(int32_t* counter, int32_t total) {
  ++*counter;
  KivApp()->SetProgress(total < 1 ? 1 : *counter * 100 / total);
  return 0;
}
