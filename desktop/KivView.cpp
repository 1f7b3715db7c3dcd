/*
 * Shows the document's stacks as a grid of child windows in a scroll view, and handles folder
 * choice, rubber-band selection, dropped files and printing. A stack is shown if it lies in the
 * current folder or, in search mode, carries a search mark. Document updates, size changes and
 * folder changes go through layout, which sets the scroll range and then rebuilds, adds or
 * repaints items as the hint's bits ask. The stacks come from the document's desktop list, while
 * the item windows are created and deleted here. Printing keeps its stack and copy settings in
 * members between the framework's calls.
 */
#include "KivView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DesktopItemWnd.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "MainFrame.h"
#include "Print.h"

IMPLEMENT_DYNCREATE(CKivView, CScrollView)

namespace {

// The list must hold CImageGroup objects only, since the cast is unchecked.
template <class Body>
void forEachStack(const CObList& list, Body body) {
  for (POSITION pos = list.GetHeadPosition(); pos;) body(static_cast<CImageGroup*>(list.GetNext(pos)));
}

bool hasBackground() { return KivApp() && KivApp()->background.GetSafeHandle() != nullptr; }

}  // namespace

CKivView::CKivView()
    : printStack(nullptr),
      printDirect(0),
      copyMode(0),
      copySize(0),
      copyBrightness(0),
      copyContrast(0),
      banding(0),
      band{0, 0, 0, 0},
      searchResults(0),
      currentFolder(0) {}

// Does nothing when OnDestroy has already emptied the list.
CKivView::~CKivView() { destroyItems(); }

CKivDoc* CKivView::GetDocument() const { return static_cast<CKivDoc*>(m_pDocument); }

BOOL CKivView::IsShown(const CImageGroup* stack) const {
  return searchResults ? stack->searchMark != 0 : stack->folderId == currentFolder;
}

// The base version is not called: it would pass hint 0 to OnUpdate, which here only invalidates
// and creates no items.
void CKivView::OnInitialUpdate() {
  layout(kHintRelayout, nullptr);
  if (CKivDoc* doc = GetDocument()) doc->folderManager.FillTree();
}

void CKivView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
  layout(hint, static_cast<CImageGroup*>(hintObject));
}

// Counts only stacks this view shows, so a selected stack in another folder does not appear in the
// text.
void CKivView::showCounts() {
  CKivDoc* doc = GetDocument();
  CKivApp* app = KivApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  if (!doc || !frame) return;
  int shown = 0, selected = 0;
  forEachStack(doc->desktop, [&](CImageGroup* s) {
    if (!IsShown(s)) return;
    ++shown;
    if (s->selectionOrder != 0) ++selected;
  });
  CString text, format;
  if (shown == 0) {
    text.LoadString(IDS_NO_IMAGES);
  } else if (selected > 0) {
    format.LoadString(ID_INDICATOR_IMAGES);
    text.Format(format, shown, selected);
  } else {
    format.LoadString(IDS_IMAGE_COUNT);
    text.Format(format, shown);
  }
  frame->SetCountText(text);
}

// Apart from 0, which only repaints the view, the hint is a set of bits: 2 rebuilds all items, 1
// adds one for the given stack, 4 redraws the existing ones.
void CKivView::layout(LPARAM hint, CImageGroup* stack) {
  if (!m_hWnd) return;
  if (hint == 0) {
    Invalidate(TRUE);
    return;
  }
  CKivDoc* doc = GetDocument();
  if (!doc) return;
  showCounts();
  int shown = 0;
  forEachStack(doc->desktop, [&](CImageGroup* s) { shown += IsShown(s) ? 1 : 0; });
  RECT before;
  GetClientRect(&before);
  // At least one column, so a very narrow window cannot cause a division by zero. Rows are rounded
  // up: 7 stacks in 3 columns give (7 + 2) / 3 = 3 rows.
  const int columns = std::max(1, static_cast<int>(before.right / kCellWidth));
  const int rows = (shown + columns - 1) / columns;
  // With a background picture each scroll repaints the whole view, so a line step is a full cell
  // instead of 4 pixels.
  const SIZE line = hasBackground() ? SIZE{kCellWidth, kCellHeight} : SIZE{4, 4};
  SetScrollSizes(MM_TEXT, SIZE{columns * kCellWidth, rows * kCellHeight}, SIZE{kCellWidth, kCellHeight}, line);
  // The column count comes from the old width. After a size change, going on would place items by
  // a stale count.
  if (hint != kHintRepaintChanged) {
    RECT after;
    GetClientRect(&after);
    // A scroll bar came or went: its size change lays the view out again.
    if (!::EqualRect(&before, &after)) return;
  }
  // The index counts shown stacks only, so hidden ones leave no gaps in the grid.
  if (hint & 2) {
    destroyItems();
    int index = 0;
    forEachStack(doc->desktop, [&](CImageGroup* s) {
      if (IsShown(s)) addItem(s, index++, columns);
    });
  }
  // The new item takes the cell after the last one, which relies on items holding one entry for
  // each filled cell.
  if ((hint & 1) && stack && IsShown(stack)) addItem(stack, static_cast<int>(items.GetCount()), columns);
  if (hint & 4) {
    for (POSITION pos = items.GetHeadPosition(); pos;) static_cast<CDesktopItemWnd*>(items.GetNext(pos))->RedrawStack();
  }
}

void CKivView::addItem(CImageGroup* stack, int index, int columns) {
  // Logical cell corner to device coordinates through the scroll origin.
  CClientDC dc(this);
  // Child windows are placed in client pixels, so in a scrolled view the cell corner must be
  // shifted by the scroll position. Index 5 in 3 columns is column 2, row 1.
  OnPrepareDC(&dc);
  POINT corner = {(index % columns) * kCellWidth + kItemInset, (index / columns) * kCellHeight + kItemInset};
  ::LPtoDP(dc.m_hDC, &corner, 1);
  auto* item = new CDesktopItemWnd(stack);
  // A failed window is dropped, leaving its cell empty during a rebuild, as the index has already
  // moved on.
  if (!item->Create(this, RECT{corner.x, corner.y, corner.x + kItemWidth, corner.y + kItemHeight})) {
    delete item;
    return;
  }
  items.AddTail(item);
}

// Each item leaves the list before its window is destroyed, so nothing that runs during
// DestroyWindow finds it there. The items are deleted here and must not delete themselves.
void CKivView::destroyItems() {
  while (!items.IsEmpty()) {
    auto* item = static_cast<CDesktopItemWnd*>(items.RemoveHead());
    item->DestroyWindow();
    delete item;
  }
}

// Empty because the stacks are child windows, OnEraseBkgnd paints the desk and OnPrint draws the
// pages.
void CKivView::OnDraw(CDC*) {}

// A minimized window has no useful client area, so the items keep their places until it is
// restored.
void CKivView::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) layout(kHintRelayout, nullptr);
}

BOOL CKivView::OnEraseBkgnd(CDC* dc) {
  CKivApp* app = KivApp();
  RECT client;
  GetClientRect(&client);
  HBITMAP picture = app ? static_cast<HBITMAP>(app->background.GetSafeHandle()) : nullptr;
  if (!picture) {
    ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
    return TRUE;
  }
  // The picture is fixed to the main window: the view shows the part of
  // it that lies under the view.
  POINT origin = {0, 0};
  ClientToScreen(&origin);
  // Now origin is the view's top left corner in the main window's client area, and so the point in
  // the picture where copying starts.
  if (app->m_pMainWnd) app->m_pMainWnd->ScreenToClient(&origin);
  HDC memory = ::CreateCompatibleDC(dc->m_hDC);
  HPALETTE oldScreen = nullptr, oldMemory = nullptr;
  // The palette goes into both device contexts so that the picture's colours match between them on
  // a palette display.
  if (!app->deepColor && app->palette.GetSafeHandle()) {
    auto palette = static_cast<HPALETTE>(app->palette.GetSafeHandle());
    oldScreen = ::SelectPalette(dc->m_hDC, palette, FALSE);
    ::RealizePalette(dc->m_hDC);
    oldMemory = ::SelectPalette(memory, palette, FALSE);
    ::RealizePalette(memory);
  }
  HGDIOBJ previous = ::SelectObject(memory, picture);
  BITMAP info = {};
  ::GetObjectA(picture, sizeof info, &info);
  // Where the window is larger than the picture the desk stays plain.
  const int width = std::max(0, std::min<int>(client.right, info.bmWidth - origin.x));
  const int height = std::max(0, std::min<int>(client.bottom, info.bmHeight - origin.y));
  // With the view at (200, 40), a client area of 700 by 500 and a picture of 800 by 600, the copy
  // is 600 by 500 and the strip on the right stays grey.
  if (width < client.right || height < client.bottom)
    ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
  ::BitBlt(dc->m_hDC, 0, 0, width, height, memory, origin.x, origin.y, SRCCOPY);
  ::SelectObject(memory, previous);
  // The old palettes go back before the memory context is deleted, and the screen context is
  // returned as it came.
  if (oldMemory) ::SelectPalette(memory, oldMemory, FALSE);
  if (oldScreen) ::SelectPalette(dc->m_hDC, oldScreen, FALSE);
  ::DeleteDC(memory);
  return TRUE;
}

// A moved view lies over another part of the picture, so all of it must be repainted.
void CKivView::OnMove(int x, int y) {
  if (!hasBackground()) {
    CScrollView::OnMove(x, y);
    return;
  }
  Invalidate(TRUE);
}

BOOL CKivView::OnScroll(UINT scrollCode, UINT position, BOOL doScroll) {
  // With doScroll FALSE the caller only asks whether scrolling is possible, so there is nothing to
  // hide or repaint.
  if (!hasBackground() || !doScroll) return CScrollView::OnScroll(scrollCode, position, doScroll);
  // Moving pixels would move the picture: the view scrolls hidden and is
  // painted again whole.
  const bool visible = IsWindowVisible() != FALSE;
  if (visible) ShowWindow(SW_HIDE);
  const BOOL scrolled = CScrollView::OnScroll(scrollCode, position, doScroll);
  // SW_SHOWNA brings the view back without activating it.
  if (visible) ShowWindow(SW_SHOWNA);
  if (scrolled) Invalidate(TRUE);
  return scrolled;
}

// An id of -1 means the search results. currentFolder is kept in that case, so OnShowCurrentFolder
// can return to it.
void CKivView::SelectFolder(int id) {
  CKivApp* app = KivApp();
  CKivDoc* doc = GetDocument();
  if (id != -1) {
    // Choosing the open folder again keeps the selection, but from the search results the same id
    // must still switch back.
    if (id == currentFolder && !searchResults) return;
    currentFolder = id;
    searchResults = 0;
    if (doc) app->SetFrameTitle(doc->folderManager.GetFolderName(id));
  } else {
    searchResults = 1;
    CMainFrame* frame = app->GetMainFrame();
    // Clears the tree's highlight, so a click on the folder that was open counts as a change of
    // selection.
    if (CTreeCtrl* tree = frame ? frame->GetFolderTree() : nullptr) tree->SelectItem(nullptr);
    CString title;
    title.LoadString(IDS_SEARCH_RESULTS);
    app->SetFrameTitle(title);
  }
  // Without this, stacks that are no longer shown would stay selected.
  if (doc) doc->DeselectAll();
  layout(kHintRelayout, nullptr);
}

void CKivView::OnShowCurrentFolder() { SelectFolder(currentFolder); }

// Takes screen coordinates, to match GetWindowRect. A point in the gap between items gives null.
CDesktopItemWnd* CKivView::ItemAtPoint(POINT screen) const {
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    auto* item = static_cast<CDesktopItemWnd*>(items.GetNext(pos));
    RECT area;
    item->GetWindowRect(&area);
    if (::PtInRect(&area, screen)) return item;
  }
  return nullptr;
}

// Rubber band ---------------------------------------------------------------

void CKivView::drawBand() {
  CClientDC dc(this);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 128, 128));
  HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, ::GetStockObject(HOLLOW_BRUSH));
  // XOR drawing means a second call with the same corners erases the band, so band may change only
  // between an erasing and a drawing call.
  const int oldMode = ::SetROP2(dc.m_hDC, R2_XORPEN);
  ::Rectangle(dc.m_hDC, band[0], band[1], band[2], band[3]);
  ::SetROP2(dc.m_hDC, oldMode);
  ::SelectObject(dc.m_hDC, oldBrush);
  ::SelectObject(dc.m_hDC, oldPen);
  ::DeleteObject(pen);
}

void CKivView::OnLButtonDown(UINT keys, CPoint point) {
  CKivDoc* doc = GetDocument();
  if (!doc) return;
  if (!(keys & (MK_SHIFT | MK_CONTROL))) doc->DeselectAll();
  // The first pair is the fixed start point and the second follows the mouse.
  band[0] = band[2] = point.x;
  band[1] = band[3] = point.y;
  drawBand();
  // Taken after DeselectAll, so a plain press starts from an empty selection, while Shift or Ctrl
  // keeps the old one as the base for toggling.
  forEachStack(doc->desktop, [](CImageGroup* s) {
    s->savedOrder = s->selectionOrder;
    s->inBand = 0;
  });
  SetCapture();
  banding = 1;
}

void CKivView::OnMouseMove(UINT keys, CPoint point) {
  if (!banding) {
    CScrollView::OnMouseMove(keys, point);
    return;
  }
  // Erases the old band while its corners are still known.
  drawBand();
  band[2] = point.x;
  band[3] = point.y;
  // PtInRect needs left below right and top below bottom, but the band may be dragged in either
  // direction.
  const RECT area = {std::min(band[0], band[2]), std::min(band[1], band[3]), std::max(band[0], band[2]),
                     std::max(band[1], band[3])};
  struct Candidate {
    CImageGroup* stack;
    int dx, dy;
  };
  // Collects what should be selected now: stacks inside the band that were unselected at the
  // start, and stacks outside it that were selected.
  std::vector<Candidate> candidates;
  bool changed = false;
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    auto* item = static_cast<CDesktopItemWnd*>(items.GetNext(pos));
    RECT r;
    item->GetWindowRect(&r);
    ScreenToClient(&r);
    // A stack counts as inside once the band covers its centre, not when it merely touches its
    // edge.
    const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const bool inside = ::PtInRect(&area, centre) != FALSE;
    CImageGroup* s = item->stack;
    // The selection is rebuilt only when some stack enters or leaves the band, not on each mouse
    // move.
    if (inside != (s->inBand != 0)) {
      s->inBand = inside ? 1 : 0;
      changed = true;
    }
    // The band toggles the selection that existed when it started.
    if (inside == (s->savedOrder == 0))
      candidates.push_back({s, std::abs(band[0] - centre.x), std::abs(band[1] - centre.y)});
  }
  if (changed) {
    // Stacks selected earlier come first in their old order, then new ones by vertical and then
    // horizontal distance from the start. From (10, 10), centres (200, 60), (80, 60) and (80, 160)
    // are ordered (80, 60), (200, 60), (80, 160).
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      const bool aSaved = a.stack->savedOrder != 0, bSaved = b.stack->savedOrder != 0;
      if (aSaved != bSaved) return aSaved;
      if (aSaved) return std::abs(a.stack->savedOrder) < std::abs(b.stack->savedOrder);
      if (a.dy != b.dy) return a.dy < b.dy;
      return a.dx < b.dx;
    });
    CObList list;
    for (const Candidate& c : candidates) list.AddTail(c.stack);
    if (CKivDoc* doc = GetDocument()) doc->SelectList(list);
  }
  drawBand();
}

void CKivView::OnLButtonUp(UINT keys, CPoint point) {
  if (!banding) {
    CScrollView::OnLButtonUp(keys, point);
    return;
  }
  // Erases the band; the selection already stands from the last mouse move.
  drawBand();
  ::ReleaseCapture();
  banding = 0;
}

// Files from the shell --------------------------------------------------------

int CKivView::OnCreate(LPCREATESTRUCTA cs) {
  if (CScrollView::OnCreate(cs) == -1) return -1;
  ::DragAcceptFiles(m_hWnd, TRUE);
  return 0;
}

void CKivView::OnDestroy() {
  ::DragAcceptFiles(m_hWnd, FALSE);
  // Done here while the view's own window still exists, so the items do not wait for the
  // destructor.
  destroyItems();
  CScrollView::OnDestroy();
}

void CKivView::OnDropFiles(HDROP drop) {
  CKivApp* app = KivApp();
  if (app->m_pMainWnd) {
    app->m_pMainWnd->SetForegroundWindow();
    app->m_pMainWnd->UpdateWindow();
  }
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH] = "";
    if (!::DragQueryFileA(drop, i, path, MAX_PATH)) continue;
    // The file name without its folder is passed along with the path: C:\in\a.tif gives a.tif.
    const char* slash = std::strrchr(path, '\\');
    if (CKivDoc* doc = GetDocument()) doc->ImportImageFile(path, slash ? slash + 1 : path, 0);
  }
  ::DragFinish(drop);
}

// Printing ---------------------------------------------------------------------

BOOL CKivView::OnPreparePrinting(CPrintInfo* info) {
  CKivDoc* doc = GetDocument();
  // Kept for OnPrint, which runs later for each page. Only the first selected stack is printed.
  printStack = doc ? doc->GetFirstSelected() : nullptr;
  // FALSE cancels the print before any dialog appears.
  if (!printStack || !doc->loadSelectedStack(printStack)) return FALSE;
  // The stack's title names the print job.
  doc->SetTitle(printStack->title);
  // Tells the framework where to stop, since OnPrint itself does not check the page number.
  info->SetMaxPage(static_cast<UINT>(printStack->GetPageCount()));
  // m_bDirect makes DoPreparePrinting skip the Print dialog.
  if (printDirect == 1 && !info->m_bDirect) info->m_bDirect = TRUE;
  return DoPreparePrinting(info);
}

void CKivView::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!printStack) return;
  // Copy settings apply only while PrintCopies runs; otherwise the page is drawn with 100, 0 and
  // 0.
  const BOOL drawn = copyMode == 1
                         ? printStack->RenderPage(dc->m_hDC, static_cast<int>(info->m_nCurPage), copySize,
                                                  copyBrightness, copyContrast)
                         : printStack->RenderPage(dc->m_hDC, static_cast<int>(info->m_nCurPage), 100, 0, 0);
  // A page that could not be drawn stops the job rather than printing a blank.
  if (!drawn) info->m_bContinuePrinting = FALSE;
}

void CKivView::OnPrintDirect() { PrintSelection(); }

// The flag is set only around OnFilePrint, so a later Print command shows its dialog again. The
// result is 1 even if printing was cancelled.
int CKivView::PrintSelection() {
  printDirect = 1;
  OnFilePrint();
  printDirect = 0;
  return 1;
}

// Each copy is a print job of its own, and a count of 0 or less prints nothing. The values must be
// set before the loop because OnPrint reads them, and copyMode is cleared afterwards so that
// ordinary printing ignores them.
void CKivView::PrintCopies(int copies, int size, int brightness, int contrast) {
  copyMode = 1;
  copySize = size;
  copyBrightness = brightness;
  copyContrast = contrast;
  for (int i = 0; i < copies; ++i) PrintSelection();
  copyMode = 0;
}

// OnScroll, OnPreparePrinting and OnPrint have no entries because the framework calls them as
// virtual functions.
BEGIN_MESSAGE_MAP(CKivView, CScrollView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_MOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_DROPFILES()
  ON_COMMAND(ID_SHOW_CURRENT_FOLDER, OnShowCurrentFolder)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
  ON_COMMAND(ID_PRINT_DIRECT, OnPrintDirect)
END_MESSAGE_MAP()
