// The stack's text: recognition of every page, export, and the text as data
// and on the clipboard.
#include <cstdio>
#include <cstring>

#include "ColorEnhance.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "OcrEngine.h"
#include "SplashWnd.h"
#include "WaitCursor.h"

namespace {

// The path without its extension, the common base from which page files and exports are made:
// "D:\Data\ab.txt" gives "D:\Data\ab". A dot in a folder name is left alone.
CString stemOf(const char* textPath) {
  CString stem(textPath);
  const int dot = stem.ReverseFind('.');
  if (dot > stem.ReverseFind('\\')) stem = stem.Left(dot);
  return stem;
}

// UpdateWindow paints at once, without waiting for the message loop, which does not run during
// recognition.
void repaintMainWindow() {
  if (CWnd* main = KivApp()->m_pMainWnd) ::UpdateWindow(main->m_hWnd);
}

}  // namespace

// A set textPath means the pages were recognised before, and only the export is left to do.
// Otherwise a file name is made, the pages are recognised one by one under its stem, and the plain
// text is written to textPath. The first failing page ends the loop.
BOOL CImageGroup::RecognizeText(int exportCode, const char* exportPath) {
  CWaitCursor wait;
  CKivApp* app = KivApp();
  BOOL ok = TRUE;
  CString stem;
  CSplashWnd ocrSplash;
  int splashTime = 0;
  if (textPath[0] != '\0') {
    stem = stemOf(textPath);
  } else {
    if (!app->MakeTextFileName(textPath)) {
      // A non-empty textPath would pass for recognised text at the next call.
      textPath[0] = '\0';
      return FALSE;
    }
    stem = stemOf(textPath);
    // A negative time in the profile turns the splash off, while the default 0 still shows it.
    splashTime = static_cast<int>(app->GetProfileInt("General", "OCRSplashTimeout", 0));
    if (splashTime >= 0) {
      ocrSplash.Show("OCRSPLASH", splashTime);
      repaintMainWindow();
    }
    const int count = GetPageCount();
    SetOcrPageCount(count);
    const int step = count > 0 ? 100 / count : 100;
    int done = 0;
    for (int number = 1; number <= count && ok; ++number) {
      CImage* page = GetPage(number);
      const int image = page->EnsureLoaded();
      int width = 0, height = 0, bits = 0, xDpi = 0, yDpi = 0;
      if (image < 0 || !page->GetInfo(&width, &height, &bits, &xDpi, &yDpi)) {
        // A negative handle is itself the error code. With a valid handle it was GetInfo that
        // failed, and the page holds the code.
        lastError = image < 0 ? image : page->lastError;
        ok = FALSE;
        break;
      }
      // Bilevel pages go to the engine as they are. Pages with more bits are first turned into an
      // enhanced image, which is recognised in their place.
      if (bits <= 1) {
        const int result = RecognizePage(image, stem);
        if (result != 0) {
          lastError = result;
          ok = FALSE;
        }
      } else {
        // The colour splash stays for the text splash's time.
        const bool colourSplash = static_cast<int>(app->GetProfileInt("General", "TincoraSplashTimeout", 0)) >= 0;
        CSplashWnd tincoraSplash;
        if (colourSplash) {
          tincoraSplash.Show("TINCORA", splashTime);
          repaintMainWindow();
        }
        // Enhancement takes the first fifth of the page's share: with 3 pages the step is 33, so
        // page 2 moves from 33 to 39 here.
        app->PushProgressRange(0, 100, done, done + step / 5);
        const int enhanced = EnhanceColorImage(image);
        app->PopProgressRange();
        if (enhanced < 0) {
          lastError = enhanced;
          ok = FALSE;
          tincoraSplash.Hide();
          break;
        }
        // A page the engine refuses fails the stack as a bilevel page does:
        // otherwise its text would be missing and the next page would take
        // its page file.
        const int result = RecognizePage(enhanced, stem);
        // The enhanced image belongs to this method and goes whatever the result was; the page
        // keeps its own image.
        IMG_delete_image(enhanced);
        if (result != 0) {
          lastError = result;
          ok = FALSE;
        }
        if (colourSplash) {
          tincoraSplash.Hide();
          if (number < count) repaintMainWindow();
        }
      }
      done += step;
    }
    if (ok) {
      if (ExportRecognizedText(stem, textPath, kTextFormatAscii) != 0) ok = FALSE;
      if (ok) {
        if (CKivDoc* doc = app->GetActiveDoc()) {
          // Clearing the flags of the document first means that the repaint hint redraws this
          // stack alone, with all its parts and the new text mark.
          doc->ClearRedrawFlags();
          redrawFlags = 0xFFFF;
          doc->UpdateAllViews(nullptr, kHintRepaintChanged);
        }
      }
    }
  }
  // Placed before the export, so a failed export keeps the recognised text and the next call need
  // not repeat the recognition.
  if (!ok) DeleteTextFiles();
  if (exportCode >= 0 && ok) ok = ExportRecognizedText(stem, exportPath, exportCode) == 0;
  ocrSplash.Hide();
  return ok;
}

// Exports to a temporary file and reads that into a global memory block. The caller owns the
// block. Null stands for a failure and also for an empty export.
HGLOBAL CImageGroup::ReadText(int exportCode) {
  char path[MAX_PATH];
  if (!KivApp()->MakeTempFileName(path, "OCR")) return nullptr;
  if (!RecognizeText(exportCode, path)) return nullptr;
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // One byte more than the file, for the closing zero. Movable memory is what the clipboard
  // requires.
  HGLOBAL block = size > 0 ? ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(size) + 1) : nullptr;
  char* text = block ? static_cast<char*>(::GlobalLock(block)) : nullptr;
  // A short read counts as a failure, and the block is freed below instead of being returned half
  // filled.
  bool read = text && std::fread(text, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  std::fclose(file);
  if (text) {
    text[size] = '\0';
    ::GlobalUnlock(block);
  }
  if (!read) {
    if (block) ::GlobalFree(block);
    return nullptr;
  }
  return block;
}

// The first ReadText recognises the stack if need be, and the second finds textPath set and only
// exports. One of the two formats is enough to go on.
BOOL CImageGroup::CopyText() {
  HGLOBAL plain = ReadText(kTextFormatAscii);
  HGLOBAL rich = ReadText(kTextFormatRtf);
  if (!plain && !rich) return FALSE;
  CWnd* main = KivApp()->m_pMainWnd;
  BOOL ok = FALSE;
  if (::OpenClipboard(main ? main->m_hWnd : nullptr)) {
    ::EmptyClipboard();
    ok = TRUE;
    if (plain) {
      // After a successful call the system owns the block. Setting the pointer to null keeps it
      // from being freed at the end, where only blocks not handed over are released.
      if (::SetClipboardData(CF_TEXT, plain)) plain = nullptr;
      else ok = FALSE;
    }
    if (rich) {
      if (::SetClipboardData(::RegisterClipboardFormatA("Rich Text Format"), rich)) rich = nullptr;
      else ok = FALSE;
    }
    ::CloseClipboard();
  }
  if (plain) ::GlobalFree(plain);
  if (rich) ::GlobalFree(rich);
  return ok;
}
