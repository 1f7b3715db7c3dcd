/*
 * Keeps the desktop's stacks of pages and the recycle bin, and carries out the commands on them.
 * The lists desktop and recycleBin own their stacks; a stack moves between them and is deleted
 * when the bin is emptied, when it is merged or taken apart, or with the document. What is
 * selected lies in each stack's selectionOrder (0 no, -1 the only one, 1 upwards the order of
 * picking) and must agree with selectedCount. Commands change these marks and redrawFlags first
 * and then send the views a hint. Adding a stack and emptying the bin also write the archive
 * through saveArchive.
 */
#include "KivDoc.h"

#include <algorithm>
#include <vector>

#include "Image.h"
#include "FileDialog.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivIds.h"
#include "KivView.h"
#include "MapiMail.h"
#include "LargeImageDlg.h"
#include "MainFrame.h"
#include "TwainSession.h"

IMPLEMENT_DYNCREATE(CKivDoc, CDocument)

namespace {

CImageGroup* stackAt(POSITION pos, const CObList& list) { return static_cast<CImageGroup*>(list.GetAt(pos)); }

// The position moves on before the body runs, so the body may delete the stack it is given, as
// deleteStacks does.
template <class Body>
void forEachStack(const CObList& list, Body body) {
  for (POSITION pos = list.GetHeadPosition(); pos;) body(static_cast<CImageGroup*>(list.GetNext(pos)));
}

// The enabling flags of the document's commands.
struct CommandCondition {
  UINT id;
  UINT flags;
};
// OnUpdateCommand finds a command's row here and CanPerform tests its flags, which must all hold
// together. 0xFFFF stands for a command that is always enabled.
const CommandCondition commandConditions[] = {
    {ID_FILE_NEW_SCAN, 0xFFFF},      {ID_FILE_SELECT_SOURCE, 0xFFFF}, {ID_EDIT_PROPERTIES, 0x0008},
    {ID_FILE_FAX, 0x0088},           {ID_FILE_SEND_MAIL, 0x0488},     {ID_IMAGE_ROTATE_RIGHT, 0x00C2},
    {ID_IMAGE_ROTATE_LEFT, 0x00C2},  {ID_IMAGE_FLIP_HORIZONTAL, 0x00C2}, {ID_IMAGE_FLIP_VERTICAL, 0x00C2},
    {ID_IMAGE_INVERT, 0x00C2},       {ID_EDIT_COPY_IMAGE, 0x00A8},    {ID_EDIT_COPY_TEXT, 0x0288},
    {ID_FILE_SAVE_TEXT_AS, 0x0288},  {ID_FILE_SAVE_IMAGE_AS, 0x0088}, {ID_EDIT_STACK, 0x1004},
    {ID_EDIT_UNSTACK, 0x1010},       {ID_PRINT_DIRECT, 0x0088},       {ID_FILE_FAX_NOW, 0x0088},
    {ID_BITMAP_INFO, 0x0002},        {ID_FILE_FAX_SETUP, 0xFFFF},     {ID_BIN_EMPTY, 0x1800},
    {ID_BIN_RETRIEVE_ALL, 0x1800},   {ID_BIN_RETRIEVE_LAST, 0x1800},  {ID_IMAGE_FAX_ENHANCE, 0x00E8},
    {ID_FILE_COPY_MACHINE, 0x0088},  {ID_FILE_OCR_SETUP, 0x0200},     {ID_HELP_WEB, 0xFFFF},
    {ID_IMAGE_CROP, 0x00E8},         {ID_SEND_TO_LOFREY, 0x00C2},     {ID_FILE_PRINT, 0x0088},
    {ID_FILE_PRINT_PREVIEW, 0x0088}, {ID_EDIT_REMOVE, 0x0002},        {ID_EDIT_REMOVE_ALL, 0x0001},
    {ID_EDIT_SELECT_ALL, 0x0001},
};

}  // namespace

// OnLoadImage joins the filter strings in this order and takes row n as the dialog's filter n + 1,
// so strings and rows must keep step. The filterId is what the profile stores.
const LoadFilterEntry loadFilterTable[8] = {
    {1, IDS_FILTER_BMP, "bmp"}, {2, IDS_FILTER_PCX, "pcx"}, {3, IDS_FILTER_JPG, "jpg"}, {4, IDS_FILTER_TIF, "tif"},
    {5, IDS_FILTER_PCT, "pct"}, {6, IDS_FILTER_TGA, "tga"}, {7, IDS_FILTER_ICO, "ico"}, {8, IDS_FILTER_ALL, ""},
};

namespace {

// The samples, picked in turn for as long as the program runs.
struct Sample {
  UINT titleId;
  const char* file;
};
// OnAcquireSamples wraps its counter at 5, the number of rows here.
const Sample samples[] = {{IDS_SAMPLE_OCR, "ocrex.pcx"},
                          {IDS_SAMPLE_VESK, "vesk.bmp"},
                          {IDS_SAMPLE_FAX, "fax.pcx"},
                          {IDS_SAMPLE_CARD, "bcard.pcx"},
                          {IDS_SAMPLE_LETTER, "letter.pcx"}};
int sampleCounter = 0;

// Every document alive, for the names their pages hold.
std::vector<const CKivDoc*> liveDocuments;

CString formatString1(UINT id, const char* value) {
  CString text;
  AfxFormatString1(text, id, value);
  return text;
}

CString loadedString(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Sentences of one message, each from the string table.
void appendSentence(CString& text, const CString& sentence) {
  if (sentence.IsEmpty()) return;
  if (!text.IsEmpty()) text += " ";
  text += sentence;
}

}  // namespace

// The system's text for an error, made fit to stand inside a sentence: the line break and one full
// stop at the end go, so "Access is denied." comes back as "Access is denied".
CString systemErrorText(DWORD error) {
  char text[512] = "";
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
  CString result(text, static_cast<int>(length));
  result.TrimRight();
  if (!result.IsEmpty() && result[result.GetLength() - 1] == '.') result = result.Left(result.GetLength() - 1);
  // A code the system has no text for still yields something to report, such as "error 12345".
  if (result.IsEmpty()) result.Format("error %lu", static_cast<unsigned long>(error));
  return result;
}

// A system error takes precedence; the library's error counts only when osError is NO_ERROR.
// Errors -9 and -5 borrow the system's own wording, so that a full disk reads the same from either
// source, and codes without a case are shown as a number.
CString fileFailureReason(DWORD osError, int libraryError) {
  if (osError != NO_ERROR) return systemErrorText(osError);
  switch (libraryError) {
    case -9:
      return systemErrorText(ERROR_DISK_FULL);
    case -5:
      return systemErrorText(ERROR_NOT_ENOUGH_MEMORY);
    case -7:
    case -21:
    case -22:
      return loadedString(IDS_FORMAT_NOT_SUITABLE);
    default:
      break;
  }
  CString code;
  code.Format("%d", libraryError);
  return formatString1(IDS_IMAGE_LIBRARY_FAILED, code);
}

// Builds the message from three inserts: the file, the reason and, for errors the user can do
// something about, a piece of advice.
CString fileFailureMessage(UINT id, const char* file, DWORD osError, int libraryError) {
  UINT adviceId = 0;
  switch (osError) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      adviceId = IDS_FIX_DISK_FULL;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
      adviceId = IDS_FIX_WRITE_REFUSED;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      adviceId = IDS_FIX_FILE_HELD;
      break;
    case NO_ERROR:
      if (libraryError == -9) adviceId = IDS_FIX_DISK_FULL;
      break;
    default:
      break;
  }
  const CString reason = fileFailureReason(osError, libraryError);
  // The advice brings its own leading blank, so a message without advice does not end in one.
  const CString advice = adviceId ? " " + loadedString(adviceId) : CString();
  const char* const values[] = {file, reason, advice};
  CString text;
  AfxFormatStrings(text, id, values, 3);
  return text;
}

CKivDoc::CKivDoc()
    : mail(nullptr),
      untitledCounter(0),
      selectedCount(0),
      faxNames(nullptr),
      faxMode(nullptr),
      faxDirect(0),
      lastActionCompleted(0),
      scanRequester(nullptr) {
  liveDocuments.push_back(this);
  startOcrEngine();
  mail = new CMapiMail;
}

CKivDoc::~CKivDoc() {
  // The document leaves the list before its stacks are deleted, so LivePageClaims cannot walk into
  // deleted pages.
  liveDocuments.erase(std::remove(liveDocuments.begin(), liveDocuments.end(), this), liveDocuments.end());
  CloseTwainSession();
  stopOcrEngine();
  delete mail;
  deleteStacks();
  // The document owns both global memory blocks, and either may be absent.
  if (faxNames) ::GlobalFree(faxNames);
  if (faxMode) ::GlobalFree(faxMode);
}

// 0 when there is no view; -1 while the view shows search results, which are no folder. Code that
// files a new stack therefore clamps the value with max(0, ...).
int CKivDoc::CurrentFolderId() const {
  CKivView* view = KivApp() ? KivApp()->GetActiveView() : nullptr;
  return view ? view->ShownFolderId() : 0;
}

// Selection ----------------------------------------------------------------

void CKivDoc::selectExactly(CImageGroup* first, int firstOrder, CImageGroup* second) {
  // The first stack gets firstOrder, the second, if there is one, gets 2 and the rest 0:
  // SelectPair(a, b) leaves a at 1 and b at 2. Only stacks whose order changes are marked for
  // repainting.
  forEachStack(desktop, [&](CImageGroup* s) {
    const int wanted = s == first ? firstOrder : (second && s == second) ? 2 : 0;
    s->redrawFlags = s->selectionOrder != wanted ? 1 : 0;
    s->selectionOrder = wanted;
  });
  selectedCount = second ? 2 : 1;
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

void CKivDoc::SelectOnly(CImageGroup* stack) { selectExactly(stack, -1, nullptr); }

// Adds the stack at the end of the picking order. With A alone (order -1, count 1), adding B turns
// A into 1 and gives B 2. A stack already selected keeps its number.
void CKivDoc::AddToSelection(CImageGroup* stack) {
  if (selectedCount == 0) {
    SelectOnly(stack);
    return;
  }
  ClearRedrawFlags();
  // A lone selection holds -1 whatever the count says: it becomes 1.
  forEachStack(desktop, [](CImageGroup* s) {
    if (s->selectionOrder == -1) {
      s->selectionOrder = 1;
      s->redrawFlags = 1;
    }
  });
  if (stack->selectionOrder == 0) {
    stack->selectionOrder = ++selectedCount;
    stack->redrawFlags = 1;
  }
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

void CKivDoc::SelectPair(CImageGroup* first, CImageGroup* second) { selectExactly(first, 1, second); }

// Selects the shown stacks from the anchor, the first one picked, to the clicked stack. They are
// numbered in the direction of travel: with the anchor at index 5 and the click at index 2, stacks
// 5, 4, 3, 2 get orders 1, 2, 3, 4.
void CKivDoc::SelectRange(CImageGroup* stack) {
  if (selectedCount == 0) {
    SelectOnly(stack);
    return;
  }
  POSITION anchor = nullptr, target = nullptr;
  int anchorIndex = -1, targetIndex = -1, index = 0;
  for (POSITION pos = desktop.GetHeadPosition(); pos; ++index) {
    POSITION here = pos;
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    // The anchor is looked up before the loop below clears the orders by which it is known.
    if (!anchor && (s->selectionOrder == 1 || s->selectionOrder == -1)) {
      anchor = here;
      anchorIndex = index;
    }
    if (s == stack) {
      target = here;
      targetIndex = index;
    }
  }
  // Without an anchor (a folder move may leave none) the clicked stack
  // stands in; a stack not on the desktop selects nothing new.
  if (!anchor) {
    anchor = target;
    anchorIndex = targetIndex;
  }
  forEachStack(desktop, [](CImageGroup* s) {
    s->selectionOrder = 0;
    s->redrawFlags = 1;
  });
  selectedCount = 0;
  if (anchor && target) {
    const int folder = CurrentFolderId();
    const bool forwards = targetIndex >= anchorIndex;
    for (POSITION pos = anchor; pos;) {
      POSITION here = pos;
      CImageGroup* s = static_cast<CImageGroup*>(forwards ? desktop.GetNext(pos) : desktop.GetPrev(pos));
      // Stacks of other folders can lie between the two ends of the list; they are passed over.
      if (s->folderId == folder || (folder == -1 && s->searchMark)) s->selectionOrder = ++selectedCount;
      // Tested after the stack has been numbered, so the clicked stack belongs to the range.
      if (here == target) break;
    }
    // A single selected stack must hold -1, not 1.
    if (selectedCount == 1)
      forEachStack(desktop, [](CImageGroup* s) {
        if (s->selectionOrder == 1) s->selectionOrder = -1;
      });
  }
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

// Numbers the shown stacks in list order, whatever was selected before. OnRemoveAll relies on this
// to take only the stacks in view.
void CKivDoc::SelectAllInFolder() {
  const int folder = CurrentFolderId();
  selectedCount = 0;
  forEachStack(desktop, [&](CImageGroup* s) {
    // In the search results the shown stacks are the marked ones.
    const bool shown = folder == -1 ? s->searchMark != 0 : s->folderId == folder;
    if (shown) {
      s->selectionOrder = ++selectedCount;
      s->redrawFlags = 1;
    } else {
      s->selectionOrder = 0;
    }
  });
  if (selectedCount == 1)
    forEachStack(desktop, [](CImageGroup* s) {
      if (s->selectionOrder == 1) s->selectionOrder = -1;
    });
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

// Selects the given stacks, numbered in the order of the list. Each may occur once only, because
// the count rises with every entry, and they should be desktop stacks, as only those are cleared
// first.
void CKivDoc::SelectList(const CObList& list) {
  forEachStack(desktop, [](CImageGroup* s) {
    s->selectionOrder = 0;
    s->redrawFlags = 1;
  });
  selectedCount = 0;
  forEachStack(list, [&](CImageGroup* s) { s->selectionOrder = ++selectedCount; });
  if (selectedCount == 1) static_cast<CImageGroup*>(list.GetHead())->selectionOrder = -1;
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

// Takes one stack out and closes the gap it leaves: from orders 1, 2, 3, removing 2 turns 3 into
// 2. A lone stack (-1) leaves no gap.
void CKivDoc::Deselect(CImageGroup* stack) {
  if (stack->selectionOrder == 0) return;
  const int removed = stack->selectionOrder;
  ClearRedrawFlags();
  stack->selectionOrder = 0;
  stack->redrawFlags = 1;
  --selectedCount;
  forEachStack(desktop, [&](CImageGroup* s) {
    if (removed > 0 && s->selectionOrder > removed) {
      --s->selectionOrder;
      s->redrawFlags = 1;
    }
  });
  // The last one left becomes a lone selection: from orders 1 and 2, removing 1 first turns 2 into
  // 1 and then into -1.
  if (selectedCount == 1)
    forEachStack(desktop, [](CImageGroup* s) {
      if (s->selectionOrder > 0) {
        s->selectionOrder = -1;
        s->redrawFlags = 1;
      }
    });
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

void CKivDoc::DeselectAll() {
  forEachStack(desktop, [](CImageGroup* s) {
    s->selectionOrder = 0;
    s->redrawFlags = 1;
  });
  selectedCount = 0;
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

// First in desktop order, which need not be the stack picked first.
CImageGroup* CKivDoc::GetFirstSelected() const {
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    if (s->selectionOrder != 0) return s;
  }
  return nullptr;
}

void CKivDoc::ClearRedrawFlags() {
  forEachStack(desktop, [](CImageGroup* s) { s->redrawFlags = 0; });
}

// Tells whether a command with these conditions may run now. The tests on the document come first;
// then every selected stack is looked at, and one that breaks a condition is enough to refuse.
BOOL CKivDoc::CanPerform(UINT flags) const {
  if (flags == 0) return FALSE;
  // Tested before the single flags: 0xFFFF has all their bits set, and some exclude each other,
  // such as exactly one and at least two selected.
  if (flags == 0xFFFF) return TRUE;
  if ((flags & kOcrAvailable) && !KivApp()->ocrAvailable) return FALSE;
  if ((flags & kMailAvailable) && (!mail || !mail->enabled)) return FALSE;
  if ((flags & kHasStacks) && desktop.IsEmpty()) return FALSE;
  if ((flags & kSomeSelected) && selectedCount < 1) return FALSE;
  if ((flags & kSeveralSelected) && selectedCount < 2) return FALSE;
  if ((flags & kOneSelected) && selectedCount != 1) return FALSE;
  if ((flags & kBinNotEmpty) && recycleBin.IsEmpty()) return FALSE;
  if ((flags & kNotSearchResults) && CurrentFolderId() == -1) return FALSE;
  bool someMultiPage = false;
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    if (s->selectionOrder == 0) continue;
    if (s->GetPageCount() > 1) {
      if (flags & kNoMultiPage) return FALSE;
      // This condition needs just one selected stack of several pages, so it is decided only after
      // the loop.
      someMultiPage = true;
    }
    if ((flags & kNoReadOnly) && s->HasReadOnlyPage()) return FALSE;
    if ((flags & kNoLarge) && s->HasLargePage()) return FALSE;
  }
  if ((flags & kSomeMultiPage) && !someMultiPage) return FALSE;
  return TRUE;
}

// Desktop operations ---------------------------------------------------------

namespace {

// The whole contents of a file shared for reading; false when unreadable.
bool readWholeFile(const char* path, std::vector<char>& bytes) {
  // Full sharing lets the file be read even while another program has it open for writing.
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // Files of 256 MB (0x10000000 bytes) and more are not read, which also keeps the length within
  // the DWORD that ReadFile takes.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart < 0x10000000;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file counts as read without a call; a read that comes back short counts as a
    // failure.
    ok = bytes.empty() || (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                           read == bytes.size());
  }
  ::CloseHandle(file);
  return ok;
}

}  // namespace

// For kept, copy holds the path of the copy, found or newly made; for failed, error holds the
// system's reason; namesTaken means that none of the hundred names was free.
CKivDoc::CopyResult CKivDoc::copyArchive(const char* archive, CString& copy, DWORD& error) {
  // The first free of "_DESKTOP.BAK", "_DESKTOP.B01" to "_DESKTOP.B99" (an
  // older copy may still hold the names of pages of its own), unless one of
  // them, wherever it lies, already holds the archive as it is. The copy is
  // written beside it, flushed and moved into place, as the archive is: on
  // the disk before the archive is written again.
  const CString folder = KivApp()->desktopFolder;
  // Number 0 gives "_DESKTOP.BAK", 7 gives "_DESKTOP.B07".
  auto nameOf = [&folder](int k) {
    CString name = folder + "\\_DESKTOP.BAK";
    if (k > 0) name.Format("%s\\_DESKTOP.B%02d", static_cast<const char*>(folder), k);
    return name;
  };
  std::vector<char> read, held;
  // An archive that cannot be read here only loses the comparison; the copy is still attempted.
  const bool readable = readWholeFile(archive, read);
  int firstFree = -1;
  // The search goes on past the first free name, since a later one may already hold the same
  // archive.
  for (int k = 0; k < 100; ++k) {
    const CString name = nameOf(k);
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!::GetFileAttributesExA(name, GetFileExInfoStandard, &found)) {
      if (firstFree < 0) firstFree = k;
      continue;
    }
    // Only a copy of the same length is worth reading.
    const ULONGLONG length = (ULONGLONG(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    if (readable && length == read.size() && readWholeFile(name, held) && held == read) {
      copy = name;
      return CopyResult::kept;
    }
  }
  if (firstFree < 0) {
    copy = nameOf(99);
    return CopyResult::namesTaken;
  }
  copy = nameOf(firstFree);
  if (!CFile::CopyReplacing(archive, copy)) {
    error = ::GetLastError();
    return CopyResult::failed;
  }
  return CopyResult::kept;
}

// Tries to keep a copy and returns the sentence that tells the user how it went. When there is no
// copy, archiveKept is set and saveArchive leaves the file alone until OnOpenDocument clears the
// flag.
CString CKivDoc::keepArchiveAsRead(const char* archive) {
  CString copy;
  DWORD error = 0;
  switch (copyArchive(archive, copy, error)) {
    case CopyResult::kept:
      return formatString1(IDS_DESKTOP_COPY_KEPT, CKivApp::LongPathOf(copy));
    case CopyResult::namesTaken:
      archiveKept = true;
      return formatString1(IDP_DESKTOP_BACKUPS_FULL, CKivApp::LongPathOf(KivApp()->desktopFolder));
    case CopyResult::failed:
      break;
  }
  archiveKept = true;
  return fileFailureMessage(IDP_DESKTOP_NOT_BACKED_UP, CKivApp::LongPathOf(copy), error);
}

// TRUE also when nothing was written because archiveKept is set; FALSE only when the save itself
// failed.
BOOL CKivDoc::saveArchive() {
  // An archive that could not be kept as it was read stays as it is.
  if (archiveKept) return TRUE;
  return OnSaveDocument(KivApp()->archivePath);
}

void CKivDoc::refreshBinButton() {
  if (CMainFrame* frame = KivApp()->GetMainFrame()) frame->RefreshRecycleButton();
}

// Takes over the stack, puts it at the end of the desktop and makes it the only selection. Stacks
// that lose their selection are marked for repainting. The archive is saved at once, so that it
// names the new page files.
void CKivDoc::AddStack(CImageGroup* stack) {
  forEachStack(desktop, [](CImageGroup* s) {
    s->redrawFlags = s->selectionOrder != 0 ? 1 : 0;
    s->selectionOrder = 0;
  });
  stack->selectionOrder = -1;
  stack->redrawFlags = 0xFFFF;
  selectedCount = 1;
  desktop.AddTail(stack);
  UpdateAllViews(nullptr, kHintStackAdded, stack);
  saveArchive();
}

// Moves the selected stacks to the bin as one batch. Their page files stay on disk until
// EmptyRecycleBin.
void CKivDoc::OnRemove() {
  if (selectedCount == 0) return;
  bool first = true;
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    POSITION here = pos;
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    if (s->selectionOrder == 0) continue;
    // The position has already moved on, so the loop survives the removal.
    desktop.RemoveAt(here);
    s->selectionOrder = 0;
    // The stack moved first ends up deepest in the bin and closes its batch with mark 1: A, B, C
    // lie as C, B, A, with A marked. RetrieveLast takes stacks from the head up to and including
    // that mark.
    s->removalMark = first ? 1 : 0;
    first = false;
    recycleBin.AddHead(s);
    --selectedCount;
  }
  refreshBinButton();
  UpdateAllViews(nullptr, kHintRelayout);
}

void CKivDoc::OnRemoveAll() {
  SelectAllInFolder();
  OnRemove();
}

void CKivDoc::OnSelectAll() { SelectAllInFolder(); }

// Brings back the batch removed last, into the folder now shown rather than the one each stack
// came from. Search results are no folder, so nothing is brought back there.
void CKivDoc::RetrieveLast() {
  const int folder = CurrentFolderId();
  if (folder == -1 || recycleBin.IsEmpty()) return;
  std::vector<CImageGroup*> batch;
  while (!recycleBin.IsEmpty()) {
    CImageGroup* s = static_cast<CImageGroup*>(recycleBin.RemoveHead());
    s->folderId = folder;
    desktop.AddTail(s);
    batch.push_back(s);
    if (s->removalMark == 1) break;
  }
  refreshBinButton();
  // One stack can be announced to the views by itself; several need a new layout.
  if (batch.size() == 1) {
    ClearRedrawFlags();
    batch[0]->redrawFlags = 0xFFFF;
    UpdateAllViews(nullptr, kHintStackAdded, batch[0]);
  } else {
    UpdateAllViews(nullptr, kHintRelayout);
  }
}

// With the bin holding D, C (marked), B, A (marked), the batches are D, C and B, A; the desktop
// receives B, A, D, C.
void CKivDoc::RetrieveAll() {
  const int folder = CurrentFolderId();
  // The bin holds the newest batch first; batches go back oldest first,
  // each in the order in which it lies in the bin.
  std::vector<std::vector<CImageGroup*>> batches;
  std::vector<CImageGroup*> current;
  while (!recycleBin.IsEmpty()) {
    CImageGroup* s = static_cast<CImageGroup*>(recycleBin.RemoveHead());
    current.push_back(s);
    if (s->removalMark == 1) {
      batches.push_back(current);
      current.clear();
    }
  }
  // Stacks at the bottom of the bin without a closing mark form a batch of their own, so none is
  // lost.
  if (!current.empty()) batches.push_back(current);
  for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch)
    for (CImageGroup* s : *batch) {
      s->folderId = folder;
      desktop.AddTail(s);
    }
  refreshBinButton();
  UpdateAllViews(nullptr, kHintRelayout);
}

namespace {

// A page file of an emptied bin, opened for its deletion: while we hold it,
// no other program can open it without sharing its deletion.
struct BinFile {
  CString path;
  HANDLE handle;
};

// Deletes a file opened for deletion as its handle closes; the system's
// error when it cannot be.
DWORD deleteThrough(const BinFile& file) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (::SetFileInformationByHandle(file.handle, FileDispositionInfo, &disposition, sizeof disposition)) {
    ::CloseHandle(file.handle);
    return NO_ERROR;
  }
  ::CloseHandle(file.handle);
  // When the deletion through the handle is refused, the file is tried by its name, after our own
  // handle has been closed.
  if (::DeleteFileA(file.path)) return NO_ERROR;
  const DWORD error = ::GetLastError();
  // A file that has meanwhile gone counts as deleted.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NO_ERROR : error;
}

}  // namespace

// Works in phases: take the stacks out, open their files, put the held stacks back, save the
// archive, then delete files and stacks. FALSE means that the save failed; the bin is then as it
// was and no file has been deleted. SaveModified relies on that answer to keep the program open.
BOOL CKivDoc::EmptyRecycleBin() {
  // The files go only once the archive that no longer names them is saved.
  // First each file is opened for its deletion: a stack with a file that
  // another program holds stays in the bin, and the user is told which file
  // and why; the other files can no longer be taken from us meanwhile.
  std::vector<CImageGroup*> dropped;
  while (!recycleBin.IsEmpty()) dropped.push_back(static_cast<CImageGroup*>(recycleBin.RemoveHead()));
  // Must come after the bin has been emptied into dropped: LivePageClaims counts bin pages too,
  // and each file would otherwise be claimed by the very page that is to go.
  const CPageFileClaims claims = LivePageClaims();
  std::vector<std::vector<BinFile>> files(dropped.size());
  std::vector<bool> stays(dropped.size(), false);
  CString heldFile;
  DWORD heldError = NO_ERROR;
  int heldCount = 0;
  for (size_t i = 0; i < dropped.size(); ++i) {
    for (POSITION pos = dropped[i]->pages.GetHeadPosition(); pos;) {
      const CImage* page = static_cast<CImage*>(dropped[i]->pages.GetNext(pos));
      // A linked page stands for the user's own file, and a claimed file still belongs to a page
      // of a live document; neither is deleted.
      if (page->linked || claims.StandsFor(page->path)) continue;
      HANDLE handle = ::CreateFileA(page->path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        files[i].push_back({page->path, handle});
        continue;
      }
      const DWORD error = ::GetLastError();
      // A file that is gone needs no deletion.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
      stays[i] = true;
      // The message names the first held file only; the others are counted.
      if (heldCount++ == 0) {
        heldFile = page->path;
        heldError = error;
      }
    }
  }
  auto release = [](std::vector<BinFile>& list) {
    for (const BinFile& f : list) ::CloseHandle(f.handle);
    list.clear();
  };
  // The held stacks stay, in their places; what they stand for stays too.
  std::vector<size_t> going;
  for (size_t i = 0; i < dropped.size(); ++i) {
    if (stays[i]) {
      // The handles of a stack that stays are closed, since its files are not to be deleted.
      release(files[i]);
      recycleBin.AddTail(dropped[i]);
    } else {
      going.push_back(i);
    }
  }
  if (heldCount) {
    // The held stacks are in the bin again, so the claims are gathered afresh: a file that a held
    // stack shares with a departing one must survive. Its handle is closed and it leaves the list.
    const CPageFileClaims kept = LivePageClaims();
    for (size_t i : going) {
      auto claimed = std::remove_if(files[i].begin(), files[i].end(), [&](const BinFile& f) {
        if (!kept.StandsFor(f.path)) return false;
        ::CloseHandle(f.handle);
        return true;
      });
      files[i].erase(claimed, files[i].end());
    }
  }
  // At this point the bin holds only the held stacks, so the archive no longer names the others.
  if (!saveArchive()) {
    // The bin is rebuilt from dropped, which still has all the stacks in their old order;
    // RemoveAll discards only the pointers.
    recycleBin.RemoveAll();
    for (size_t i = 0; i < dropped.size(); ++i) {
      release(files[i]);
      recycleBin.AddTail(dropped[i]);
    }
    refreshBinButton();
    return FALSE;
  }
  CString leftFile;
  DWORD leftError = NO_ERROR;
  for (size_t i : going) {
    for (const BinFile& f : files[i]) {
      const DWORD error = deleteThrough(f);
      // A file that cannot be deleted does not stop the rest; the first such file is reported at
      // the end.
      if (error != NO_ERROR && leftFile.IsEmpty()) {
        leftFile = f.path;
        leftError = error;
      }
    }
    delete dropped[i];
  }
  refreshBinButton();
  if (heldCount) {
    CString text = fileFailureMessage(IDP_BIN_FILE_HELD, CKivApp::LongPathOf(heldFile), heldError);
    if (heldCount > 1) {
      CString more;
      // With 3 files held, the first is named and the added sentence speaks of 2 more.
      more.Format("%d", heldCount - 1);
      appendSentence(text, formatString1(IDS_MORE_BIN_FILES_HELD, more));
    }
    ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
  }
  if (!leftFile.IsEmpty())
    ShowMessageBoxText(fileFailureMessage(IDP_BIN_FILE_LEFT, CKivApp::LongPathOf(leftFile), leftError),
                       MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

void CKivDoc::OnEmptyRecycleBin() { EmptyRecycleBin(); }
void CKivDoc::OnRetrieveAll() { RetrieveAll(); }
void CKivDoc::OnRetrieveLast() { RetrieveLast(); }

// Files the selected stacks under another folder and deselects them. Stacks that are passed over
// keep their order numbers, so the rest of the selection may start above 1; SelectRange and
// StackSelected allow for that.
void CKivDoc::MoveSelectedToFolder(int folderId) {
  CObList moved;
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    POSITION here = pos;
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    // A stack already in the folder is passed over, unless it carries a search mark, which the
    // move then clears.
    if (s->selectionOrder == 0 || (s->folderId == folderId && !s->searchMark)) continue;
    desktop.RemoveAt(here);
    s->selectionOrder = 0;
    s->folderId = folderId;
    s->searchMark = 0;
    // Filled at the head and emptied from the head, the list reverses the order: A, B, C go to the
    // end of the desktop as C, B, A.
    moved.AddHead(s);
    --selectedCount;
  }
  while (!moved.IsEmpty()) desktop.AddTail(moved.RemoveHead());
  UpdateAllViews(nullptr, kHintRelayout);
}

// Merges the selected stacks into the one picked first. With keepPlace that stack stays where it
// is; otherwise it takes the place of the stack picked last.
void CKivDoc::StackSelected(BOOL keepPlace) {
  if (selectedCount < 2) return;
  POSITION targetPos = nullptr;
  for (POSITION pos = desktop.GetHeadPosition(); pos && !targetPos;) {
    POSITION here = pos;
    if (static_cast<CImageGroup*>(desktop.GetNext(pos))->selectionOrder == 1) targetPos = here;
  }
  // Without an order-1 stack (a folder move may leave gaps) the lowest
  // positive order stands in.
  if (!targetPos) {
    int lowest = 0;
    for (POSITION pos = desktop.GetHeadPosition(); pos;) {
      POSITION here = pos;
      const int order = static_cast<CImageGroup*>(desktop.GetNext(pos))->selectionOrder;
      if (order > 0 && (lowest == 0 || order < lowest)) {
        lowest = order;
        targetPos = here;
      }
    }
  }
  if (!targetPos) return;
  CImageGroup* target = stackAt(targetPos, desktop);
  const int targetOrder = target->selectionOrder;
  int highest = 0;
  forEachStack(desktop, [&](CImageGroup* s) { highest = std::max(highest, s->selectionOrder); });
  // The pages follow the order of picking, not the order on the desktop, hence one pass for each
  // number. Numbers missing from the selection are simply passed over.
  for (int k = targetOrder + 1; k <= highest; ++k)
    forEachStack(desktop, [&](CImageGroup* s) {
      if (s->selectionOrder == k) target->AppendStack(s);
    });
  if (!keepPlace) desktop.RemoveAt(targetPos);
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    POSITION here = pos;
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    // Unselected stacks have order 0 and are thus left alone, like the target itself.
    if (s == target || s->selectionOrder <= targetOrder) continue;
    if (!keepPlace && s->selectionOrder == highest) {
      // The stack picked last gives its position to the target: of orders 1, 2, 3 the merged stack
      // stands where 3 stood.
      desktop.SetAt(here, target);
    } else {
      desktop.RemoveAt(here);
    }
    delete s;
  }
  // The merged stack is now the lone selection, which also replaces its old positive order.
  target->selectionOrder = -1;
  selectedCount = 1;
  CImage* first = target->GetFirstPage();
  target->title = (first ? first->title : CString()) + "...";
  UpdateAllViews(nullptr, kHintRelayout);
}

// Breaks each selected stack of several pages into stacks of one page, at the same place on the
// desktop. Stacks of one page are only deselected.
void CKivDoc::UnstackSelected() {
  if (selectedCount == 0) return;
  const int folder = CurrentFolderId();
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    POSITION here = pos;
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    if (s->selectionOrder == 0) continue;
    --selectedCount;
    s->selectionOrder = 0;
    if (s->GetPageCount() <= 1) continue;
    // Each new stack goes behind the one before, so the pages keep their order. The loop's
    // position already lies beyond them and does not visit them.
    POSITION insertAfter = here;
    while (CImage* page = s->RemoveFirstPage())
      insertAfter = desktop.InsertAfter(insertAfter, new CImageGroup(page->title, page, folder));
    // All pages have been taken out by now; only the empty stack is deleted.
    desktop.RemoveAt(here);
    delete s;
  }
  selectedCount = 0;
  UpdateAllViews(nullptr, kHintRelayout);
}

void CKivDoc::OnStack() { StackSelected(TRUE); }
void CKivDoc::OnUnstack() { UnstackSelected(); }

// Runs one operation on each selected stack, in desktop order, and stops at the first failure;
// stacks done before that stay changed.
void CKivDoc::imageOperation(BOOL (CImageGroup::*operation)(), UINT progressText, UINT failureText) {
  const int n = selectedCount;
  if (n == 0) return;
  CKivApp* app = KivApp();
  app->BeginProgress(0, 100 * n, progressText);
  int done = 0;
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    CImageGroup* s = static_cast<CImageGroup*>(desktop.GetNext(pos));
    if (s->selectionOrder == 0) {
      s->redrawFlags = 0;
      continue;
    }
    // Every stack reports 0 to 100 of its own: of three stacks, the second fills 100 to 200 of a
    // total of 300.
    app->PushProgressRange(0, 100, done, done + 100);
    const BOOL ok = (s->*operation)();
    app->PopProgressRange();
    // Set before the result is looked at, so a stack whose operation failed is repainted as well.
    s->redrawFlags = 0xFFFF;
    if (!ok) {
      ShowMessageBox(s->lastError == -1 ? IDP_NO_MEMORY : failureText, MB_OK | MB_ICONEXCLAMATION);
      break;
    }
    done += 100;
  }
  app->EndProgress();
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

void CKivDoc::OnRotateRight() { imageOperation(&CImageGroup::RotateRight, IDS_ROTATING, IDP_ROTATE_FAILED); }
void CKivDoc::OnRotateLeft() { imageOperation(&CImageGroup::RotateLeft, IDS_ROTATING, IDP_ROTATE_FAILED); }
void CKivDoc::OnFlipHorizontal() { imageOperation(&CImageGroup::FlipHorizontal, IDS_FLIPPING, IDP_FLIP_FAILED); }
void CKivDoc::OnFlipVertical() { imageOperation(&CImageGroup::FlipVertical, IDS_FLIPPING, IDP_FLIP_FAILED); }
void CKivDoc::OnInvertColors() { imageOperation(&CImageGroup::InvertColors, IDS_INVERTING, IDP_INVERT_FAILED); }

void CKivDoc::OnCopyImage() {
  if (selectedCount != 1) return;
  CImageGroup* s = GetFirstSelected();
  // The page images must be loaded before the stack can be copied; a failure ends the command
  // here.
  if (!loadSelectedStack(s)) return;
  CWaitCursor wait;
  if (!s->CopyImage()) ShowMessageBox(IDP_COPY_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CKivDoc::OnBitmapInfo() {
  forEachStack(desktop, [](CImageGroup* s) {
    if (s->selectionOrder != 0) s->ShowInfo();
  });
}

void CKivDoc::OnHelpContents() { KivApp()->WinHelp(0, HELP_FINDER); }

void CKivDoc::OnHelpSearch() { KivApp()->WinHelp(reinterpret_cast<DWORD_PTR>(""), HELP_PARTIALKEY); }

void CKivDoc::OnSendToLofrey() {}

void CKivDoc::OnUpdateCommand(CCmdUI* ui) {
  for (const CommandCondition& c : commandConditions) {
    if (c.id == ui->m_nID) {
      ui->Enable(CanPerform(c.flags));
      return;
    }
  }
  // A command without a row in the table is left for another handler to decide.
  ui->ContinueRouting();
}

// Depends on the display's colours as measured at start-up, not on the selection.
void CKivDoc::OnUpdateChangeBackground(CCmdUI* ui) { ui->Enable(KivApp()->deepColor); }

// Importing -----------------------------------------------------------------

int CKivDoc::pagesOnDesktopAndInBin() const {
  // Pages in the bin count as well: they still have their files and can be brought back.
  int pages = 0;
  forEachStack(desktop, [&](CImageGroup* s) { pages += s->GetPageCount(); });
  forEachStack(recycleBin, [&](CImageGroup* s) { pages += s->GetPageCount(); });
  return pages;
}

// Returns the message to show, or 0 when the image is accepted.
UINT CKivDoc::loadedImageRefusal(int handle, int pagesAdded) {
  int w = 0, h = 0, bits = 0;
  IMG_get_dib(handle, &w, &h, &bits);
  if (w < 8 || h < 8) return IDP_IMAGE_TOO_SMALL;
  // pagesAdded are the earlier pages of the same file, which are not on the desktop yet. With 990
  // pages there, the tenth page gives 990 + 1 + 9 = 1000 and passes; the eleventh gives 1001 and
  // is refused.
  if (pagesOnDesktopAndInBin() + 1 + pagesAdded > 1000) return IDP_TOO_MANY_IMAGES;
  return 0;
}

// After FALSE the handle must not be used again: either the load had failed or the image has been
// deleted here.
BOOL CKivDoc::CheckLoadedImage(int handle, int pagesAdded) {
  if (handle < 0) {
    ShowMessageBox(IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  const UINT refusal = loadedImageRefusal(handle, pagesAdded);
  if (!refusal) return TRUE;
  // A refused image is not kept.
  IMG_delete_image(handle);
  ShowMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

// Loads one page, index counted from 0, and fills the values from which the caller builds its
// CImage. On TRUE the caller takes over the image handle; on FALSE the user has been told or has
// cancelled, and handle is kNoImage, so nothing is left to free.
BOOL CKivDoc::ImportImagePage(const char* path, const char* title, int readOnly, CString& pageTitle,
                              CString& pagePath, int& linked, int& readOnlyFlag, int& large, int& handle, int index) {
  int reduced = 0;
  handle = LoadImageFile(path, &reduced, index, TRUE);
  if (!CheckLoadedImage(handle, index)) {
    handle = kNoImage;
    return FALSE;
  }
  bool link = false;
  // An image that came in reduced leaves the user a choice: link to the original file, or keep the
  // reduced image as a page of the program's own.
  if (reduced) {
    CLargeImageDlg dialog;
    dialog.choice = 1;
    const INT_PTR answer = dialog.DoModal();
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    if (answer != IDOK) {
      IMG_delete_image(handle);
      handle = kNoImage;
      return FALSE;
    }
    link = dialog.choice == 0;
  }
  // A linked page goes on naming the user's file. It is marked read-only whatever the caller asked
  // for, and EmptyRecycleBin spares its file.
  if (link) {
    pageTitle = title;
    pagePath = path;
    linked = 1;
    readOnlyFlag = 1;
    large = 1;
    return TRUE;
  }
  char target[MAX_PATH];
  // The loaded image is written to a new page file; from then on the page no longer depends on the
  // source file.
  const int saved = saveNewPageFile(handle, path, target);
  if (saved < 0) {
    IMG_delete_image(handle);
    handle = kNoImage;
    ShowMessageBox(saved == -9 ? IDP_LOAD_DISK_FULL : IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  pageTitle = formatString1(reduced ? IDS_REDUCED_COPY_OF : IDS_COPY_OF, title);
  pagePath = target;
  linked = 0;
  readOnlyFlag = readOnly;
  large = 0;
  return TRUE;
}

// Imports a file as one stack with all its pages, or not at all. The first page is loaded ahead of
// the loop, because the stack is created around it and its title derives from it.
BOOL CKivDoc::ImportImageFile(const char* path, const char* givenTitle, int readOnly) {
  CString title(givenTitle);
  if (!title.IsEmpty()) {
    // The title gets one capital and small letters after it: "FAX001.TIF" becomes "Fax001.tif".
    CString rest = title.Mid(1);
    rest.MakeLower();
    CString first = title.Left(1);
    first.MakeUpper();
    title = first + rest;
  }
  // A file that claims no images is still tried as one and fails there.
  const int n = std::max(1, static_cast<int>(IMG_image_count(path)));
  CKivApp* app = KivApp();
  app->BeginProgress(0, 100 * n, IDS_LOADING_IMAGE);
  CString pageTitle, pagePath;
  int linked = 0, readOnlyFlag = 0, large = 0, handle = kNoImage;
  app->PushProgressRange(0, 100, 0, 100);
  BOOL ok = ImportImagePage(path, title, readOnly, pageTitle, pagePath, linked, readOnlyFlag, large, handle, 0);
  app->PopProgressRange();
  if (!ok) {
    app->EndProgress();
    return FALSE;
  }
  CString stackTitle = pageTitle;
  if (n > 1) {
    CString numbered;
    // With several pages each title is numbered, "1/3", "2/3", "3/3", and the stack gets a title
    // of its own made from the plain name.
    numbered.Format("%s %d/%d", static_cast<const char*>(pageTitle), 1, n);
    pageTitle = numbered;
    stackTitle = formatString1(IDS_MULTIPLE_PAGES_OF, title);
  }
  auto* stack = new CImageGroup(stackTitle, new CImage(pageTitle, pagePath, linked, readOnlyFlag, large, handle),
                                std::max(0, CurrentFolderId()));
  // The counter starts from 1 for titles and progress, while the image library counts from 0,
  // hence i - 1. Page 2 fills the progress from 100 to 200.
  for (int i = 2; i <= n; ++i) {
    app->PushProgressRange(0, 100, (i - 1) * 100, i * 100);
    ok = ImportImagePage(path, title, readOnly, pageTitle, pagePath, linked, readOnlyFlag, large, handle, i - 1);
    app->PopProgressRange();
    if (!ok) {
      app->EndProgress();
      // When a later page fails, the page files already written go too, and they must go while the
      // stack still knows their paths.
      stack->DeleteOwnedFiles();
      delete stack;
      return FALSE;
    }
    CString numbered;
    numbered.Format("%s %d/%d", static_cast<const char*>(pageTitle), i, n);
    stack->AddPage(new CImage(numbered, pagePath, linked, readOnlyFlag, large, handle));
  }
  app->EndProgress();
  // Only a complete stack reaches the desktop and, through AddStack, the archive.
  AddStack(stack);
  return TRUE;
}

void CKivDoc::OnLoadImage() {
  CKivApp* app = KivApp();
  CString filter;
  for (const LoadFilterEntry& row : loadFilterTable) {
    CString part;
    part.LoadString(row.filterStringId);
    filter += part;
  }
  // The class library expects the filter list to end in one more bar after the last entry.
  filter += "|";
  const int wanted = static_cast<int>(app->GetProfileInt("LoadImage", "FilterID", 0));
  // The dialog counts filters from 1. A stored number that matches no row leaves the first filter
  // chosen.
  DWORD index = 1;
  for (DWORD i = 0; i < 8; ++i)
    if (loadFilterTable[i].filterId == wanted) index = i + 1;
  CString title;
  title.LoadString(IDS_LOAD_IMAGE_TITLE);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST, filter, app->m_pMainWnd);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.nFilterIndex = index;
  if (dialog.DoModal() != IDOK) return;
  // An index outside the table falls back to the first row, so the lookup stays within its 8
  // entries.
  const DWORD chosen = dialog.m_ofn.nFilterIndex >= 1 && dialog.m_ofn.nFilterIndex <= 8 ? dialog.m_ofn.nFilterIndex : 1;
  const LoadFilterEntry& row = loadFilterTable[chosen - 1];
  app->WriteProfileInt("LoadImage", "FilterID", row.filterId);
  // The area the dialog covered is repainted before the loading, which may take a while, begins.
  if (app->m_pMainWnd) app->m_pMainWnd->UpdateWindow();
  const BOOL readOnly = dialog.GetReadOnlyPref();
  for (POSITION pos = dialog.GetStartPosition(); pos;) {
    CString path = dialog.GetNextPathName(pos);
    const CString name = path.Mid(path.ReverseFind('\\') + 1);
    // A name typed without extension gets the chosen filter's.
    if (name.Find('.') < 0 && row.extension[0]) path += CString(".") + row.extension;
    // The files are imported one by one; one that fails does not stop those after it.
    ImportImageFile(path, path.Mid(path.ReverseFind('\\') + 1), readOnly);
    if (app->m_pMainWnd) app->m_pMainWnd->UpdateWindow();
  }
}

// Adds the next sample as a stack without asking anything: a sample that had to be reduced is
// linked to its own file, any other is saved as a new page. The counter moves on even when the
// sample fails to load.
void CKivDoc::OnAcquireSamples() {
  const Sample& sample = samples[sampleCounter++ % 5];
  CKivApp* app = KivApp();
  const CString path = app->programFolder + "samples\\" + sample.file;
  CString title;
  title.LoadString(sample.titleId);
  CWaitCursor wait;
  int reduced = 0;
  const int handle = LoadImageFile(path, &reduced, 0, FALSE);
  if (!CheckLoadedImage(handle, 0)) return;
  CImage* page = nullptr;
  if (reduced) {
    page = new CImage(title, path, 1, 1, 1, handle);
  } else {
    char target[MAX_PATH];
    const int saved = saveNewPageFile(handle, path, target);
    if (saved < 0) {
      IMG_delete_image(handle);
      ShowMessageBox(saved == -9 ? IDP_LOAD_DISK_FULL : IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    page = new CImage(title, target, 0, 0, 0, handle);
  }
  AddStack(new CImageGroup(title, page, std::max(0, CurrentFolderId())));
}

// This and the two methods below run a command for callers that need its outcome: the handler
// returns nothing, so the result is read from lastActionCompleted.
BOOL CKivDoc::DoFax() {
  OnFaxNow();
  return lastActionCompleted;
}
BOOL CKivDoc::DoMail() {
  OnSendMail();
  return lastActionCompleted;
}
BOOL CKivDoc::DoCopyMachine() {
  OnCopyMachine();
  return lastActionCompleted;
}

// Archive -------------------------------------------------------------------

void CKivDoc::readStackList(CArchive& ar, CObList& list) {
  const DWORD count = ar.ReadCount();
  for (DWORD i = 0; i < count; ++i) {
    CObject* stack = ar.ReadObject(RUNTIME_CLASS(CImageGroup));
    // A list entry without a stack means a damaged archive; the exception ends the whole load.
    if (!stack) AfxThrowArchiveException(CArchiveException::badClass);
    ArchiveLoadScope::claim(stack);
    // Stacks are added one by one, so after an exception the list holds those read so far, and
    // Serialize can still reach them.
    list.AddTail(stack);
  }
}

// Writes and reads in one fixed order: version, the two counters, the desktop's stacks, the bin's
// stacks, the folders. A change on one side needs the same change on the other.
void CKivDoc::Serialize(CArchive& ar) {
  CKivApp* app = KivApp();
  if (ar.IsStoring()) {
    ar << static_cast<WORD>(1) << static_cast<DWORD>(untitledCounter) << static_cast<DWORD>(selectedCount);
    ar.WriteCount(static_cast<DWORD>(desktop.GetCount()));
    forEachStack(desktop, [&](CImageGroup* s) { ar.WriteObject(s); });
    ar.WriteCount(static_cast<DWORD>(recycleBin.GetCount()));
    forEachStack(recycleBin, [&](CImageGroup* s) { ar.WriteObject(s); });
    folderManager.Serialize(ar);
    return;
  }
  // The flag belongs to a single load; the destructor clears it on every way out, exceptions
  // included.
  struct ClearFlag {
    CKivApp* app;
    ~ClearFlag() { app->olderSchemaSeen = 0; }
  } clearFlag{app};
  ArchiveLoadScope scope;
  try {
    WORD version = 0;
    ar >> version;
    if (version != 1) AfxThrowArchiveException(CArchiveException::badSchema);
    DWORD counter = 0, selected = 0;
    ar >> counter >> selected;
    untitledCounter = static_cast<int>(counter);
    selectedCount = static_cast<int>(selected);
    readStackList(ar, desktop);
    readStackList(ar, recycleBin);
    // When olderSchemaSeen was set while the stacks were read, no folder part is read after them.
    if (!app->olderSchemaSeen) folderManager.Serialize(ar);
  } catch (...) {
    // A failed load deletes no file: the stacks read so far go without
    // their text files.
    forEachStack(desktop, [](CImageGroup* s) { s->ForgetTextFile(); });
    forEachStack(recycleBin, [](CImageGroup* s) { s->ForgetTextFile(); });
    throw;
  }
  // The selection is not restored: the stored count was read only to get past it, and here it
  // returns to 0 along with every stack's order.
  DeselectAll();
}

void CKivDoc::deleteStacks() {
  // The archive still names the desktop stacks' text files: they stay.
  forEachStack(desktop, [](CImageGroup* s) {
    s->ForgetTextFile();
    delete s;
  });
  // The list does not delete what it points to, so each stack was deleted first and only the stale
  // pointers are dropped here.
  desktop.RemoveAll();
  forEachStack(recycleBin, [](CImageGroup* s) { delete s; });
  recycleBin.RemoveAll();
}

// In a program with a single document the same object serves one desktop after the other, so it
// must return to its empty state here.
void CKivDoc::DeleteContents() {
  deleteStacks();
  refreshBinButton();
  untitledCounter = 0;
  selectedCount = 0;
}

BOOL CKivDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CKivDoc::OnOpenDocument(const char* path) {
  // Cleared before the load, since reporting a failed load or checking the pages may set it again
  // through keepArchiveAsRead.
  archiveKept = false;
  if (CDocument::OnOpenDocument(path)) {
    checkLoadedPages(path);
    return TRUE;
  }
  return FALSE;
}

// Both lists are walked, and what they reveal goes into one message; nothing is shown when there
// is nothing to tell.
void CKivDoc::checkLoadedPages(const char* archive) {
  // Said once per load. A page of the program's own without its file, a
  // page whose path was taken for somebody else's file, or two pages naming
  // one page file: the pages' paths are in doubt, and the next save stores
  // them as this load took them, so the archive as it was read is kept
  // once. A linked file that is gone (a picture on a removed drive) is
  // only reported.
  int missing = 0;
  bool ownMissing = false;
  bool notTheirOwn = false;
  std::vector<CString> names;
  auto look = [&](CImageGroup* s) {
    for (POSITION pos = s->pages.GetHeadPosition(); pos;) {
      const CImage* page = static_cast<CImage*>(s->pages.GetNext(pos));
      if (page->state == -2) {
        ++missing;
        if (!page->linked) ownMissing = true;
      }
      if (page->linkedAtLoad) notTheirOwn = true;
      CString name = CKivApp::FileNameOf(page->path);
      // Other names do not count: two pages linked to the same picture of the user's are no
      // conflict.
      if (!CKivApp::IsPageFileName(name)) continue;
      name.MakeUpper();
      names.push_back(name);
    }
  };
  forEachStack(desktop, look);
  forEachStack(recycleBin, look);
  // Sorting puts equal names side by side, so comparing neighbours finds any name used twice. The
  // names were put in capitals first so that case makes no difference.
  std::sort(names.begin(), names.end());
  const bool shared = std::adjacent_find(names.begin(), names.end()) != names.end();
  const bool pagesInDoubt = ownMissing || notTheirOwn || shared;
  if (missing == 0 && !pagesInDoubt) return;
  CString text;
  if (missing == 1) {
    text.LoadString(IDP_PAGE_NOT_FOUND);
  } else if (missing > 1) {
    CString number;
    number.Format("%d", missing);
    AfxFormatString1(text, IDP_PAGES_NOT_FOUND, number);
  }
  if (notTheirOwn || shared) appendSentence(text, loadedString(IDS_PAGES_NOT_THEIR_OWN));
  // Done now, during the load, because the next save would overwrite the archive.
  if (pagesInDoubt) appendSentence(text, keepArchiveAsRead(archive));
  ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
}

// Collects the claims of the pages on the desktop and in the bin of every live document, as they
// stand at this moment. The result does not follow later changes, so code that moves stacks has to
// ask again.
CPageFileClaims CKivDoc::LivePageClaims() {
  CPageFileClaims claims;
  for (const CKivDoc* doc : liveDocuments) {
    claims.AddStacks(doc->desktop);
    claims.AddStacks(doc->recycleBin);
  }
  return claims;
}

// Gathers all the claims anew for one path; to test many paths, take LivePageClaims once, as
// EmptyRecycleBin does.
BOOL CKivDoc::AnyPageNames(const char* path) { return LivePageClaims().StandsFor(path); }

// Chooses the message for a failed save or load. A save that failed on a known file names it with
// the reason; a load that failed also sees to it that the unreadable archive is kept.
void CKivDoc::ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT) {
  UINT message = IDP_DESKTOP_LOAD_FAILED;
  if (saving) {
    message = IDP_DESKTOP_SAVE_FAILED;
    // A file that could not be written is named with the system's reason,
    // so that the user knows which program to close; the archive stands
    // for its own temporary file.
    // A page file that the image library failed to write names the
    // library's own reason.
    const auto* fileError = e && e->IsKindOf(RUNTIME_CLASS(CFileException)) ? static_cast<CFileException*>(e) : nullptr;
    const auto* pageError = e && e->IsKindOf(RUNTIME_CLASS(CPageWriteException))
                                ? static_cast<CPageWriteException*>(e)
                                : nullptr;
    if (fileError && !fileError->m_strFileName.IsEmpty() && (fileError->m_lOsError > 0 || pageError)) {
      CString file = fileError->m_strFileName;
      if (path && file.Right(4).CompareNoCase(".tmp") == 0) file = path;
      // A code that is not above 0 is no system error; it is passed as NO_ERROR so that
      // fileFailureReason turns to the library's error instead.
      const DWORD osError = fileError->m_lOsError > 0 ? static_cast<DWORD>(fileError->m_lOsError) : NO_ERROR;
      ShowMessageBoxText(fileFailureMessage(IDP_DESKTOP_FILE_NOT_SAVED, CKivApp::LongPathOf(file), osError,
                                            pageError ? pageError->libraryError : 0),
                         MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  } else if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException)) &&
             static_cast<CArchiveException*>(e)->m_cause == CArchiveException::badSchema) {
    // Serialize raises badSchema when the version number in the archive is not 1.
    message = IDP_DESKTOP_OLD_VERSION;
  }
  CString text = loadedString(message);
  // A file that could not be read is copied before anything is saved over
  // it, or, when no copy can be kept, is not saved over in this run.
  if (!saving && path && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
    appendSentence(text, keepArchiveAsRead(path));
  ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
}

// Runs before the desktop is closed, and FALSE keeps it open. The user is asked while the bin is
// still whole, so Cancel leaves everything as it was; the temporary folder is cleared only after
// the bin has been emptied.
BOOL CKivDoc::SaveModified() {
  // The question says that the bin's files go with it.
  if (!recycleBin.IsEmpty() &&
      ShowMessageBoxText(loadedString(IDP_DISCARD_BIN) + "\n\n" + loadedString(IDS_DISCARD_BIN_FILES),
                         MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return FALSE;
  // A desktop that could not be saved keeps the program open (message 219
  // was shown): closing now would lose what only memory holds.
  if (!EmptyRecycleBin()) return FALSE;
  // Page files go only with their pages (the bin above, or a scan this run
  // discards): a file that no page names may still be the user's scan.
  KivApp()->ClearTempFolder();
  return CDocument::SaveModified();
}

BOOL CopyFileData(const char* from, const char* to) { return CFile::CopyReplacing(from, to); }

// Saves an image under a new page file name, which target returns. A negative result is a failure,
// with the system's reason in osError when the caller passes one; callers single out -9 to report
// a full disk.
int saveNewPageFile(int image, const char* source, char (&target)[MAX_PATH], DWORD* osError) {
  if (!KivApp()->MakeImageFileName(target)) {
    // Every page name is taken.
    if (osError) *osError = ERROR_CANNOT_MAKE;
    return -4;
  }
  return saveImageReplacing(image, source, target, osError);
}

// The ranges cover every id between their two ends, so those ids must keep their numeric order. A
// command added inside a range also needs a row in commandConditions, or OnUpdateCommand passes it
// on.
BEGIN_MESSAGE_MAP(CKivDoc, CDocument)
  ON_COMMAND(ID_FILE_NEW_SCAN, OnNewScan)
  ON_COMMAND(ID_FILE_SELECT_SOURCE, OnSelectSource)
  ON_COMMAND(ID_EDIT_REMOVE, OnRemove)
  ON_COMMAND(ID_EDIT_REMOVE_ALL, OnRemoveAll)
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
  ON_COMMAND(ID_EDIT_PROPERTIES, OnProperties)
  ON_COMMAND(ID_IMAGE_ROTATE_RIGHT, OnRotateRight)
  ON_COMMAND(ID_IMAGE_ROTATE_LEFT, OnRotateLeft)
  ON_COMMAND(ID_IMAGE_FLIP_HORIZONTAL, OnFlipHorizontal)
  ON_COMMAND(ID_IMAGE_FLIP_VERTICAL, OnFlipVertical)
  ON_COMMAND(ID_IMAGE_INVERT, OnInvertColors)
  ON_COMMAND(ID_EDIT_COPY_IMAGE, OnCopyImage)
  ON_COMMAND(ID_EDIT_STACK, OnStack)
  ON_COMMAND(ID_EDIT_UNSTACK, OnUnstack)
  ON_COMMAND(ID_BITMAP_INFO, OnBitmapInfo)
  ON_COMMAND(ID_ACQUIRE_SAMPLES, OnAcquireSamples)
  ON_COMMAND(ID_FILE_LOAD_IMAGE, OnLoadImage)
  ON_COMMAND(ID_BIN_EMPTY, OnEmptyRecycleBin)
  ON_COMMAND(ID_BIN_RETRIEVE_ALL, OnRetrieveAll)
  ON_COMMAND(ID_BIN_RETRIEVE_LAST, OnRetrieveLast)
  ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
  ON_COMMAND(ID_HELP_SEARCH, OnHelpSearch)
  ON_COMMAND(ID_SEND_TO_LOFREY, OnSendToLofrey)
  ON_COMMAND(ID_FILE_SAVE_TEXT_AS, OnSaveTextAs)
  ON_COMMAND(ID_FILE_SAVE_IMAGE_AS, OnSaveImageAs)
  ON_COMMAND(ID_EDIT_COPY_TEXT, OnCopyText)
  ON_COMMAND(ID_FILE_OCR_SETUP, OnOcrSetup)
  ON_COMMAND(ID_EDIT_SEARCH, OnSearchInFolders)
  ON_COMMAND(ID_IMAGE_CROP, OnCrop)
  ON_COMMAND(ID_IMAGE_FAX_ENHANCE, OnFaxEnhancement)
  ON_COMMAND(ID_IMAGE_BACKGROUND, OnChangeBackground)
  ON_COMMAND(ID_FILE_SEND_MAIL, OnSendMail)
  ON_COMMAND(ID_FILE_FAX, OnFax)
  ON_COMMAND(ID_FILE_FAX_NOW, OnFaxNow)
  ON_COMMAND(ID_FILE_FAX_SETUP, OnFaxSetup)
  ON_COMMAND(ID_FILE_COPY_MACHINE, OnCopyMachine)
  ON_COMMAND(ID_HELP_WEB, OnWebLink)
  // Ahead of the ranges: these stay enabled whatever is selected.
  ON_UPDATE_COMMAND_UI(ID_FILE_NEW_SCAN, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_FILE_SELECT_SOURCE, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_FILE_FAX_SETUP, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_HELP_WEB, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_NEW_SCAN, ID_IMAGE_CROP, OnUpdateCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_PRINT, ID_EDIT_SELECT_ALL, OnUpdateCommand)
  ON_UPDATE_COMMAND_UI(ID_SEND_TO_LOFREY, OnUpdateCommand)
  ON_UPDATE_COMMAND_UI(ID_IMAGE_BACKGROUND, OnUpdateChangeBackground)
END_MESSAGE_MAP()
