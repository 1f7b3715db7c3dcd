/*
 * Edits a job's tone curves in a tool window: a channel has either a curve through draggable
 * points, smooth or in straight segments, or one gamma value set with a marker. The mouse handlers
 * change the point list or the gamma value, rebuild the 256-entry table from it and redraw the
 * graph; the preview follows when the drag ends. The curve tables lie in the job list's global
 * block, which must be locked before use, and jobs with larger tables are edited through deepView
 * and stored back. One undo step is kept in undoTable and undoList.
 */
#include "GammaCurveDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CString.h"
#include "CurveFile.h"
#include "CurveTables.h"
#include "EngineStrings.h"
#include "FileDialog.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "PanelLayout.h"
#include "ScannerDialog.h"
#include "ScannerSession.h"
#include "ToneCurves.h"
#include "ToneTables.h"

namespace {

enum : int {
  IDC_MASTER = 158, IDC_RED = 159, IDC_GREEN = 160, IDC_BLUE = 161, IDC_SMOOTH = 197, IDC_SEGMENTAL = 198,
  IDC_GAMMA_VALUE = 122, IDC_UNDO = 201, IDC_SAVE = 199, IDC_LOAD = 200, IDC_RESET = 151, IDC_GRAPH = 194,
  IDC_VERTICAL_BAR = 196, IDC_HORIZONTAL_BAR = 195, IDC_GAMMA_LABEL = 203, IDC_GAMMA_PLACE = 142,
};
enum : UINT { IDB_HORIZONTAL_BAR = 328, IDB_VERTICAL_BAR = 329, IDS_GAMMA_LABEL = 21303, IDS_NOT_A_CURVE_FILE = 1244 };
// The open and save dialogs list the curve files.
const char kCurveFileFilter[] = "*.crv|*.crv||";
enum : int { TABLE_SIZE = 256, MARKER_HALF = 3 };

// Channel buttons (master, red, green, blue), mode buttons (smooth,
// segmental, gamma value), then Undo, Save, Load and Reset.
const PanelButton kButtons[] = {
    {{IDC_MASTER, 28, 32, 22, 28}, {299, 300, 299, 301}, 21220},
    {{IDC_RED, 50, 32, 22, 28}, {290, 291, 290, 292}, 21221},
    {{IDC_GREEN, 72, 32, 22, 28}, {293, 294, 293, 295}, 21222},
    {{IDC_BLUE, 94, 32, 22, 28}, {296, 297, 296, 298}, 21223},
    {{IDC_SMOOTH, 206, 97, 39, 37}, {373, 374, 373, 375}, 21240},
    {{IDC_SEGMENTAL, 206, 134, 39, 37}, {370, 371, 370, 372}, 21241},
    {{IDC_GAMMA_VALUE, 206, 171, 39, 37}, {380, 381, 380, 382}, 21242},
    {{IDC_UNDO, 250, 97, 39, 37}, {395, 396, 395, 397}, 21243},
    {{IDC_SAVE, 250, 134, 39, 37}, {364, 365, 364, 366}, 21245},
    {{IDC_LOAD, 250, 171, 39, 37}, {367, 368, 367, 369}, 21244},
    {{IDC_RESET, 235, 32, 63, 55}, {383, 384, 383, 385}, 21182},
};
const ControlPlace kPlaces[] = {
    {IDC_GRAPH, 40, 68, 158, 146},          {IDC_VERTICAL_BAR, 28, 68, 11, 146},
    {IDC_HORIZONTAL_BAR, 40, 216, 156, 10}, {IDC_GAMMA_LABEL, 199, 222, 56, 18},
    {IDC_GAMMA_PLACE, 255, 223, 40, 18},
};
// A COLORREF holds its bytes as 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. The order is
// that of the channel buttons: master, red, green, blue.
const COLORREF kChannelColours[CHANNEL_COUNT] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
const COLORREF kErase = 0xFFFFFF;
const COLORREF kGrid = 0xC0C0C0;
const COLORREF kText = RGB(232, 236, 242);

// The record's curve mode; anything but segments or gamma is the smooth curve.
int recordMode() {
  const int m = currentSettings ? currentSettings->curveMode : 0;
  return m == CURVE_MODE_SEGMENTS || m == CURVE_MODE_GAMMA ? m : static_cast<int>(CURVE_MODE_SPLINE);
}

void refreshPreview() {
  if (theScannerDialog && theScannerDialog->Preview()) theScannerDialog->Preview()->Refresh();
}

void identity(BYTE* table) {
  for (int i = 0; i < TABLE_SIZE; ++i) table[i] = static_cast<BYTE>(i);
}

// Brings a point's coordinate into 0..255 so that it can index a table: -3 gives 0 and 300 gives
// 255.
int clampLevel(LONG v) { return v < 0 ? 0 : v > TABLE_SIZE - 1 ? TABLE_SIZE - 1 : static_cast<int>(v); }

// The graph's curve coordinates (0..256 across, y upward) for drawing; the
// DC's own state comes back afterwards.
class GraphMap {
 public:
  // The state is saved in the initialiser list, before the mapping changes, so the destructor
  // brings back client pixels.
  GraphMap(CSkinDialog* window, CDC* dc, const RECT& graph) : dc_(dc), saved_(dc->SaveDC()) {
    window->SetDrawingMap(dc, graph.left, graph.top, graph.right, graph.bottom, TABLE_SIZE, -TABLE_SIZE,
                          MM_ANISOTROPIC);
  }
  ~GraphMap() { dc_->RestoreDC(saved_); }

 private:
  CDC* dc_;
  int saved_;
};

}  // namespace

// The job list's curve-table block, locked for as long as a routine needs
// it when the window is hidden (it is locked while the window shows).
class CurveBlockUse {
 public:
  // took_ is read before the lock is made. When the block is locked already, by a visible window
  // or an outer use, it is false and the destructor leaves the lock alone; so an inner use cannot
  // unlock the table under an outer one.
  explicit CurveBlockUse(CGammaCurveDlg* window) : window_(window), took_(!window->curveBlock) {
    window_->lockCurveBlock();
  }
  ~CurveBlockUse() {
    if (took_) window_->unlockCurveBlock();
  }
  CurveBlockUse(const CurveBlockUse&) = delete;
  CurveBlockUse& operator=(const CurveBlockUse&) = delete;

 private:
  CGammaCurveDlg* window_;
  bool took_;
};

BEGIN_MESSAGE_MAP(CGammaCurveDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_CAPTURECHANGED()
  ON_WM_CTLCOLOR()
  ON_COMMAND(IDC_SMOOTH, OnSmoothCurve)
  ON_COMMAND(IDC_SEGMENTAL, OnSegmentalLine)
  ON_COMMAND(IDC_GAMMA_VALUE, OnGammaValue)
  ON_COMMAND(IDC_UNDO, OnUndo)
  ON_COMMAND(IDC_RESET, OnReset)
  ON_COMMAND(IDC_LOAD, OnLoad)
  ON_COMMAND(IDC_SAVE, OnSave)
END_MESSAGE_MAP()

CGammaCurveDlg::CGammaCurveDlg(CWnd* owner)
    : ToolWindow(IDD_GAMMA, owner, Panel{}),
      currentChannelButton(nullptr),
      channelState(0),
      currentModeButton(nullptr),
      removalFlag(FALSE),
      draggingFlag(FALSE),
      undoTableHandle(nullptr),
      displayTablesHandle(nullptr),
      undoTable(nullptr),
      displayTables(nullptr),
      graph{0, 0, 0, 0},
      marker{0, 0},
      draggedPoint(nullptr),
      draggedPosition(nullptr),
      previousPoint(nullptr),
      nextPoint(nullptr),
      mode(CURVE_MODE_SPLINE),
      gammaText{},
      lockedBlock(nullptr),
      curveBlock(nullptr) {
  // The order must match kButtons, which is read by the same index for bitmaps and tips.
  // OnInitDialog repeats this list and takes the control ids the same way, so a new button goes
  // into the table and both lists, and the count of 11 changes with them.
  CBitmapButton* buttons[] = {&masterButton, &redButton,  &greenButton, &blueButton, &smoothButton, &segmentButton,
                              &gammaButton,  &undoButton, &saveButton,  &loadButton, &resetButton};
  for (int i = 0; i < 11; ++i) {
    buttons[i]->LoadBitmaps(kButtons[i].bitmaps[0], kButtons[i].bitmaps[1], kButtons[i].bitmaps[2],
                            kButtons[i].bitmaps[3]);
    static_cast<BubBmpButton*>(buttons[i])->SetTipId(kButtons[i].tip);
  }
  CreatePanel();
}

// The window goes while this object is whole, so that its own clean-up runs.
CGammaCurveDlg::~CGammaCurveDlg() {
  if (m_hWnd) DestroyWindow();
}

BOOL CGammaCurveDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  PlaceControls(m_hWnd, kButtons);
  PlaceControls(m_hWnd, kPlaces);
  CBitmapButton* buttons[] = {&masterButton, &redButton,  &greenButton, &blueButton, &smoothButton, &segmentButton,
                              &gammaButton,  &undoButton, &saveButton,  &loadButton, &resetButton};
  for (int i = 0; i < 11; ++i) {
    buttons[i]->SubclassDlgItem(static_cast<UINT>(kButtons[i].place.id), this);
    buttons[i]->SizeToContent();
  }
  for (CCheckBitmapButton* b : {&masterButton, &redButton, &greenButton, &blueButton, &smoothButton,
                                &segmentButton, &gammaButton})
    b->SetCheck(0);
  SubclassControls3d();
  // The label is drawn by the window itself, over the skin.
  SetDlgItemText(IDC_GAMMA_LABEL, "");

  mode = recordMode();
  selectModeButton(mode);
  removalFlag = FALSE;
  channelState = 0;
  // The grey flag must be in channelState before SetChannel(-1), which keeps the state as it is
  // and brings the buttons into line with it.
  SetGrayMode(currentSettings && currentSettings->imageType != IMAGE_TYPE_COLOUR);
  SetChannel(-1);
  draggingFlag = FALSE;
  reloadCurves = FALSE;

  undoTableHandle = GlobalAllocOrWarn(m_hWnd, GMEM_MOVEABLE | GMEM_ZEROINIT, TABLE_SIZE);
  if (!undoTableHandle) return FALSE;
  // Stays locked until OnDestroy frees the block, so undoTable can be used as a plain pointer
  // while the window exists. The display tables below are kept the same way.
  undoTable = static_cast<BYTE*>(::GlobalLock(undoTableHandle));
  {
    CurveBlockUse use(this);
    if (undoTable && CurrentCurveTable()) std::memcpy(undoTable, CurrentCurveTable(), TABLE_SIZE);
  }
  displayTablesHandle = GlobalAllocOrWarn(m_hWnd, GMEM_MOVEABLE | GMEM_ZEROINIT, CHANNEL_COUNT * TABLE_SIZE);
  if (!displayTablesHandle) return FALSE;
  displayTables = static_cast<BYTE*>(::GlobalLock(displayTablesHandle));
  if (displayTables)
    for (int c = 0; c < CHANNEL_COUNT; ++c) identity(displayTables + c * TABLE_SIZE);
  undoList.DeleteAll();

  GetControlRect(IDC_GRAPH, &graph);
  ::InflateRect(&graph, -4, -4);
  graph.right -= 1;
  marker.x = GammaToMarkerX(graph.left + 3, graph.right - 3);
  // The marker moves sideways only: y is set here, at the middle of the graph, and later code
  // changes just x. The 3 pixels taken off at both ends of its range are half the marker's width,
  // so it stays inside the graph.
  marker.y = graph.top + (graph.bottom - graph.top + 1) / 2;
  markerRegion.CreateRectRgn(marker.x - MARKER_HALF, marker.y - MARKER_HALF, marker.x + MARKER_HALF,
                             marker.y + MARKER_HALF);
  undoButton.EnableWindow(FALSE);
  return TRUE;
}

void CGammaCurveDlg::OnDestroy() {
  if (draggingFlag) {
    draggingFlag = FALSE;
    ::ClipCursor(nullptr);
  }
  // While removalFlag is set, the dragged point is out of the list and this window owns it.
  // Otherwise the list holds it, and deleting it here would leave the list with a dead pointer.
  if (removalFlag) delete draggedPoint;
  removalFlag = FALSE;
  draggedPoint = nullptr;
  unlockCurveBlock();
  markerRegion.DeleteObject();
  FreeGlobal(undoTableHandle);
  FreeGlobal(displayTablesHandle);
  undoTableHandle = displayTablesHandle = nullptr;
  undoTable = displayTables = nullptr;
  Default();
}

// A call while the block is locked changes nothing, so one unlockCurveBlock undoes them together.
// False means there is no job list, no block, or the lock failed.
bool CGammaCurveDlg::lockCurveBlock() {
  if (curveBlock) return true;
  HGLOBAL block = theJobList ? theJobList->GetCurveTables() : nullptr;
  curveBlock = block ? static_cast<BYTE*>(::GlobalLock(block)) : nullptr;
  // The locked handle is kept for the unlock, so that it does not depend on what the job list
  // answers by then.
  lockedBlock = curveBlock ? block : nullptr;
  return curveBlock != nullptr;
}

void CGammaCurveDlg::unlockCurveBlock() {
  if (curveBlock) ::GlobalUnlock(lockedBlock);
  curveBlock = nullptr;
  lockedBlock = nullptr;
}

CHandleList* CGammaCurveDlg::CurrentList() const {
  // For these jobs the list belongs to deepView, not to the record, so a change to its points
  // reaches the record through storeDeepCurve.
  if (CurveEditView::Needed(currentSettings)) return deepView.List(*currentSettings, Channel());
  return currentSettings ? GetCurveList(*currentSettings, Channel()) : nullptr;
}

BYTE* CGammaCurveDlg::CurrentCurveTable() const {
  // Null while the block is not locked, for deepView's tables too, so callers need a CurveBlockUse
  // or a visible window first. In the block a channel takes 256 bytes: channel 2 starts at byte
  // 512.
  if (curveBlock && CurveEditView::Needed(currentSettings)) return deepView.Table(*currentSettings, Channel());
  return curveBlock ? curveBlock + Channel() * TABLE_SIZE : nullptr;
}

// A job of 4096-entry tables gets the edit at its own scale.
void CGammaCurveDlg::storeDeepCurve() {
  if (CurveEditView::Needed(currentSettings)) deepView.Store(currentSettings, Channel());
}

BYTE* CGammaCurveDlg::DisplayTable() const {
  return displayTables ? displayTables + Channel() * TABLE_SIZE : nullptr;
}

COLORREF CGammaCurveDlg::channelColour() const { return kChannelColours[Channel()]; }

// --- channels and modes -------------------------------------------------

BOOL CGammaCurveDlg::SetGrayMode(BOOL gray) {
  const int previous = channelState;
  // The grey flag shares channelState with the channel number, so setting or clearing it leaves
  // the number's bits alone. The result tells whether the flag changed.
  channelState = gray ? (channelState | CHANNEL_GRAY_MODE) : (channelState & ~CHANNEL_GRAY_MODE);
  grayMode = gray;
  return previous != channelState;
}

// A negative state keeps the present one and just updates the buttons. In grey mode the four
// buttons are disabled and the master is current without being checked; otherwise a state outside
// 1..3 becomes 0, the master.
void CGammaCurveDlg::SetChannel(int state) {
  if (state >= 0) channelState = state;
  if (currentChannelButton) currentChannelButton->SetCheck(0);
  CCheckBitmapButton* channels[] = {&masterButton, &redButton, &greenButton, &blueButton};
  if (channelState & CHANNEL_GRAY_MODE) {
    for (CCheckBitmapButton* b : channels) b->EnableWindow(FALSE);
    currentChannelButton = &masterButton;
  } else {
    for (CCheckBitmapButton* b : channels) b->EnableWindow(TRUE);
    if (channelState < 1 || channelState > 3) channelState = 0;
    currentChannelButton = channels[channelState];
    currentChannelButton->SetCheck(1);
  }
  if (undoButton.IsWindowEnabled()) disableUndo();
}

BOOL CGammaCurveDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // The four channel ids run from 158 to 161 in channel order, so the difference is the channel:
  // 160 - 158 = 2, green.
  if (id >= IDC_MASTER && id <= IDC_BLUE && HIWORD(wParam) == BN_CLICKED) {
    selectChannel(id - IDC_MASTER);
    return TRUE;
  }
  return ToolWindow::OnCommand(wParam, lParam);
}

void CGammaCurveDlg::selectChannel(int state) {
  CurveBlockUse use(this);
  CCheckBitmapButton* channels[] = {&masterButton, &redButton, &greenButton, &blueButton};
  if (currentChannelButton) currentChannelButton->SetCheck(0);
  // The undo step holds the curve of one channel and must not be copied into another. Clicking the
  // channel already chosen keeps it.
  if (channelState != state) disableUndo();
  channelState = state;
  currentChannelButton = channels[state];
  currentChannelButton->SetCheck(1);
  CClientDC dc(this);
  clearGraph(&dc);
  if (mode == CURVE_MODE_GAMMA) {
    drawGammaValue(&dc);
    drawGammaCurve(&dc);
    return;
  }
  // Rebuilt from the point list first, which also puts the points on the curve, so that the line
  // and its squares agree when drawn.
  rebuildCurveTable();
  drawCurveGraph(&dc);
}

void CGammaCurveDlg::selectModeButton(int newMode) {
  if (currentModeButton) currentModeButton->SetCheck(0);
  currentModeButton = newMode == CURVE_MODE_SEGMENTS ? &segmentButton
                      : newMode == CURVE_MODE_GAMMA  ? &gammaButton
                                                     : &smoothButton;
  currentModeButton->SetCheck(1);
}

void CGammaCurveDlg::showGammaTexts(BOOL show) {
  for (int id : {IDC_GAMMA_LABEL, IDC_GAMMA_PLACE})
    if (CWnd* place = GetDlgItem(id)) place->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CGammaCurveDlg::OnSmoothCurve() { applyMode(CURVE_MODE_SPLINE); }
void CGammaCurveDlg::OnSegmentalLine() { applyMode(CURVE_MODE_SEGMENTS); }
void CGammaCurveDlg::OnGammaValue() { applyMode(CURVE_MODE_GAMMA); }

// Also serves to redraw the mode already set, as RedrawForMode does after a change from outside.
// In that case the table is not rebuilt and applyMode itself leaves the undo step in place.
void CGammaCurveDlg::applyMode(int newMode) {
  if (!currentSettings) return;
  CurveBlockUse use(this);
  const int previous = mode;
  currentSettings->curveMode = static_cast<int16_t>(newMode);
  mode = newMode;
  CClientDC dc(this);
  if (newMode == CURVE_MODE_GAMMA) {
    showGammaTexts(TRUE);
    drawGammaValue(&dc);
    selectModeButton(newMode);
    if (previous != CURVE_MODE_GAMMA) clearGraph(&dc);
    drawGammaCurve(&dc);
  } else {
    selectModeButton(newMode);
    if (previous == CURVE_MODE_GAMMA) {
      showGammaTexts(FALSE);
      drawMarker(&dc, TRUE);
      GraphMap map(this, &dc, graph);
      drawCurve(&dc, DisplayTable(), kErase);
    } else if (previous != newMode) {
      // Must come before rebuildCurveTable, while the table and points still are those on the
      // screen.
      eraseCurveGraph(&dc);
    }
    if (previous != newMode) rebuildCurveTable();
    drawCurveGraph(&dc);
  }
  refreshPreview();
  if (previous != newMode) disableUndo();
}

void CGammaCurveDlg::RedrawForMode() {
  if (!m_hWnd || !currentSettings) return;
  // After a job change the undo step belongs to another job's curve.
  if (reloadCurves) disableUndo();
  applyMode(recordMode());
}

void CGammaCurveDlg::InvalidateGraph(int erase) {
  if (!m_hWnd) return;
  // Widened by 3 pixels because the squares of points at the edges reach beyond the graph.
  RECT r = graph;
  ::InflateRect(&r, 3, 3);
  InvalidateRect(&r, erase);
  for (int id : {IDC_GAMMA_LABEL, IDC_GAMMA_PLACE}) {
    GetControlRect(id, &r);
    InvalidateRect(&r, erase);
  }
}

void CGammaCurveDlg::disableUndo() {
  undoButton.EnableWindow(FALSE);
  undoList.DeleteAll();
  // The list is not left empty: it gets the end points for a 256-entry table.
  undoList.AddEndPoints(TABLE_SIZE);
}

// --- tables ---------------------------------------------------------------

// More than 12 points: the first, the last and every point i with
// ((i + 1) * 10) mod n below 10, 11 knots in all; else every point.
void CGammaCurveDlg::BuildSmoothTable() {
  CHandleList* list = CurrentList();
  // The handle already locked comes first, so that the table built is the one CurrentCurveTable
  // points into.
  HGLOBAL block = lockedBlock ? lockedBlock : (theJobList ? theJobList->GetCurveTables() : nullptr);
  if (CurveEditView::Needed(currentSettings)) block = deepView.Block();
  if (!list || !block) return;
  const int n = list->GetCount();
  CHandleList knots;
  int i = 0;
  for (POSITION pos = list->GetHeadPosition(); pos; ++i) {
    const TWHandle* p = static_cast<const TWHandle*>(list->GetNext(pos));
    // With 20 points, i = 1 gives 20 % 20 = 0 and is kept, while i = 2 gives 30 % 20 = 10 and is
    // left out. The knots are then 0, 1, 3, 5 and so on to 19.
    if (n <= SPLINE_MAX_POINTS || i == 0 || i == n - 1 || (i + 1) * 10 % n < 10) knots.AddHandle(p->x, p->y);
  }
  CJobList::BuildSplineTable(block, Channel(), &knots, TABLE_SIZE);
  // Points left out as knots need not lie on the new spline, so they are moved onto it as well.
  SnapPoints();
}

// Fills the table with straight ramps from one point to the next. A null start means the head of
// the list and a null end the tail, so a drag can rebuild just the stretch between the neighbours
// of the moved point.
void CGammaCurveDlg::BuildSegmentTable(POSITION start, POSITION end) {
  CHandleList* list = CurrentList();
  BYTE* table = CurrentCurveTable();
  if (!list || !table || list->IsEmpty()) return;
  if (!start) start = list->GetHeadPosition();
  if (!end) end = list->GetTailPosition();
  // Entries from one point's x up to the next's, in single precision.
  auto ramp = [table](int from, int to) {
    const float start = table[from], rise = static_cast<float>(table[to]) - start;
    for (int i = from; i < to; ++i) {
      // From level 0 at x = 0 to level 10 at x = 4 the entries become 0, 2, 5 and 7, the fractions
      // of 2.5 and 7.5 being cut off. Entry 4 is not written here: the caller set it before.
      float v = start + rise * static_cast<float>(i - from) / static_cast<float>(to - from);
      if (v < 0.0f) v = 0.0f;
      if (v > TABLE_SIZE - 1) v = TABLE_SIZE - 1;
      table[i] = static_cast<BYTE>(static_cast<int>(v));
    }
  };
  POSITION pos = start;
  const TWHandle* p = static_cast<const TWHandle*>(list->GetAt(pos));
  int previous = clampLevel(p->x);
  table[previous] = static_cast<BYTE>(clampLevel(p->y));
  while (pos != end) {
    list->GetNext(pos);
    // GetNext has moved pos on to the following point. Null here means the tail was passed without
    // meeting end, and the walk stops.
    if (!pos) break;
    p = static_cast<const TWHandle*>(list->GetAt(pos));
    const int x = clampLevel(p->x);
    table[x] = static_cast<BYTE>(clampLevel(p->y));
    // Two points that fall on the same x get no ramp, which keeps to - from above zero in the
    // division.
    if (x > previous) ramp(previous, x);
    previous = x;
  }
  if (end == list->GetTailPosition() && previous < TABLE_SIZE - 1) ramp(previous, TABLE_SIZE - 1);
}

void CGammaCurveDlg::rebuildCurveTable() {
  if (mode == CURVE_MODE_SEGMENTS) {
    BuildSegmentTable(nullptr, nullptr);
    // BuildSmoothTable snaps the points itself, while BuildSegmentTable leaves that to its caller.
    SnapPoints();
  } else {
    BuildSmoothTable();
  }
}

// Gives the points the level the table holds at their x, keeping x, so that their squares sit on
// the drawn line. It reads the finished table and then stores the result for jobs edited through
// deepView, so it has to follow the building of the table.
void CGammaCurveDlg::SnapPoints() {
  CHandleList* list = CurrentList();
  const BYTE* table = CurrentCurveTable();
  if (!list || !table) return;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    TWHandle* p = static_cast<TWHandle*>(list->GetNext(pos));
    p->Set(p->x, table[clampLevel(p->x)]);
  }
  storeDeepCurve();
}

void CGammaCurveDlg::buildDisplayCurve() {
  BYTE* table = DisplayTable();
  if (!table || !currentSettings) return;
  // Reset first, so that nothing of the curve shown before enters the new one.
  identity(table);
  BuildToneTable(currentSettings, table, nullptr, ToneStepCurve, 1, Channel(), TABLE_SIZE);
}

// --- coordinates and the marker ---------------------------------------------

POINT CGammaCurveDlg::ClientToCurve(POINT point, int x0, int x1, int y0, int y1) const {
  const double width = graph.right - graph.left, height = graph.bottom - graph.top;
  // The range counts x1 - x0 + 1 levels, and the added half rounds. With 0..255 and a graph 100
  // pixels wide, 50 pixels in gives 128; the right edge gives 256, which the limits below bring to
  // 255.
  long x = x0 + static_cast<long>((point.x - graph.left) * (x1 - x0 + 1) / width + 0.5);
  // Client y grows downward, so the distance from the top is taken off the full count: the top
  // edge gives 256, limited to 255, and the bottom edge gives 0.
  long y = y0 + static_cast<long>((y1 - y0 + 1) - (point.y - graph.top) * (y1 - y0 + 1) / height + 0.5);
  if (x < x0) x = x0;
  if (x > x1) x = x1;
  if (y < y0) y = y0;
  if (y > y1) y = y1;
  return POINT{x, y};
}

int CGammaCurveDlg::GammaToMarkerX(int lo, int hi) const {
  const float gamma = currentSettings ? currentSettings->gamma[Channel()] : 1.0f;
  const int w = hi - lo;
  // The marker stands at the fraction 0.5 ^ gamma of the width. With lo 0 and w 100, gamma 2 gives
  // 25 and gamma 0.5 gives 71, so larger values lie further left. A gamma of 1 is handled apart
  // and gives the plain middle, 50.
  double x = gamma == 1.0f ? lo + static_cast<float>(w) / 2.0f : std::pow(0.5, gamma) * w + 0.5 + lo;
  // A value that is no number (a damaged job) stands at the left end.
  if (!(x >= lo)) x = lo;
  if (x > hi) x = hi;
  return static_cast<int>(x);
}

float CGammaCurveDlg::MarkerXToGamma(int x) const {
  const int lo = graph.left + 3, w = graph.right - 3 - lo;
  const float t = static_cast<float>(x - lo) / static_cast<float>(w);
  // The inverse of GammaToMarkerX: a quarter of the way across, t is 0.25 and log(0.25) / log(0.5)
  // gives 2.
  float gamma = static_cast<float>(std::log(t) / std::log(0.5));
  // The negated test also catches a value that is no number. At the right end t is 1, its
  // logarithm 0, and the result becomes 0.01.
  if (!(gamma >= 0.01f)) gamma = 0.01f;
  // Results above 7 go straight to 10: with w at 200, one pixel from the left end t is 0.005,
  // which gives about 7.64 and so 10.
  if (gamma > 7.0f) gamma = 10.0f;
  return gamma;
}

void CGammaCurveDlg::placeMarker() {
  marker.x = GammaToMarkerX(graph.left + 3, graph.right - 3);
  if (markerRegion.m_hObject)
    ::SetRectRgn(markerRegion, marker.x - MARKER_HALF, marker.y - MARKER_HALF, marker.x + MARKER_HALF,
                 marker.y + MARKER_HALF);
}

// --- drawing ----------------------------------------------------------------

void CGammaCurveDlg::clearGraph(CDC* dc) {
  CPen pen(PS_SOLID, 1, kErase);
  CBrush brush(kErase);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(graph.left - 2, graph.top - 2, graph.right + 2, graph.bottom + 2);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// Works in table units, x as the index and y as the level, so a GraphMap must be in force on the
// DC. Erasing is the same call with kErase and the table that was drawn last.
void CGammaCurveDlg::drawCurve(CDC* dc, const BYTE* table, COLORREF colour) {
  if (!table) return;
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(0, table[0]);
  for (int i = 1; i < TABLE_SIZE; ++i) dc->LineTo(i, table[i]);
  dc->SelectObject(old);
}

void CGammaCurveDlg::drawPoints(CDC* dc, COLORREF colour) {
  const CHandleList* list = CurrentList();
  if (!list) return;
  CPen pen(PS_SOLID, 1, colour);
  CBrush brush(colour);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    const TWHandle* p = static_cast<const TWHandle*>(list->GetNext(pos));
    dc->Rectangle(p->x - 3, p->y - 3, p->x + 3, p->y + 3);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CGammaCurveDlg::drawGrid(CDC* dc) {
  CPen pen(PS_SOLID, 1, kGrid);
  CPen* old = dc->SelectObject(&pen);
  for (int v : {64, 128, 192}) {
    dc->MoveTo(0, v);
    dc->LineTo(TABLE_SIZE, v);
    dc->MoveTo(v, 0);
    dc->LineTo(v, TABLE_SIZE);
  }
  dc->SelectObject(old);
}

void CGammaCurveDlg::drawCurveGraph(CDC* dc) {
  GraphMap map(this, dc, graph);
  // Erasing a curve in white also breaks the grid lines it crossed, so the grid is drawn again,
  // and first, to lie under the curve and points.
  drawGrid(dc);
  drawCurve(dc, CurrentCurveTable(), channelColour());
  drawPoints(dc, channelColour());
}

// Call this before changing the list or the table: it draws what they hold now in white, and after
// a change the old line would stay on the screen.
void CGammaCurveDlg::eraseCurveGraph(CDC* dc) {
  GraphMap map(this, dc, graph);
  drawCurve(dc, CurrentCurveTable(), kErase);
  drawPoints(dc, kErase);
}

void CGammaCurveDlg::drawMarker(CDC* dc, BOOL erase) {
  // Erasing takes one pixel more on each side than drawing. Both use client pixels, so no GraphMap
  // may be in force.
  const int grow = erase ? 1 : 0;
  const RECT r = {marker.x - MARKER_HALF - grow, marker.y - MARKER_HALF - grow, marker.x + MARKER_HALF + grow,
                  marker.y + MARKER_HALF + grow};
  dc->FillSolidRect(&r, erase ? kErase : channelColour());
}

void CGammaCurveDlg::drawGammaCurve(CDC* dc) {
  placeMarker();
  drawMarker(dc, FALSE);
  buildDisplayCurve();
  GraphMap map(this, dc, graph);
  drawCurve(dc, DisplayTable(), channelColour());
}

void CGammaCurveDlg::drawText(CDC* dc, int placeId, const char* text) {
  RECT place = {};
  GetControlRect(placeId, &place);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(kText);
  dc->TextOut(place.left, place.top, text);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

void CGammaCurveDlg::drawGammaValue(CDC* dc) {
  if (!currentSettings) return;
  FormatDecimal(currentSettings->gamma[Channel()], gammaText, 2);
  // The digits are drawn with a transparent background, so the old ones would show through unless
  // the skin is restored first.
  RestoreBackground(dc, IDC_GAMMA_PLACE);
  drawText(dc, IDC_GAMMA_PLACE, gammaText);
}

void CGammaCurveDlg::drawGammaLabel(CDC* dc) {
  CString text;
  if (text.LoadString(IDS_GAMMA_LABEL)) drawText(dc, IDC_GAMMA_LABEL, text);
}

// Draws the marker and display table as they stand. In gamma mode placeMarker and
// buildDisplayCurve must therefore have run since the gamma value, channel or job last changed.
void CGammaCurveDlg::redrawGraph(CDC* dc) {
  clearGraph(dc);
  if (mode != CURVE_MODE_GAMMA) {
    drawCurveGraph(dc);
    return;
  }
  drawMarker(dc, FALSE);
  GraphMap map(this, dc, graph);
  drawCurve(dc, DisplayTable(), channelColour());
}

void CGammaCurveDlg::OnPaint() {
  CPaintDC dc(this);
  CurveBlockUse use(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  StretchBitmapToControl(&dc, IDB_HORIZONTAL_BAR, IDC_HORIZONTAL_BAR);
  StretchBitmapToControl(&dc, IDB_VERTICAL_BAR, IDC_VERTICAL_BAR);
  if (mode == CURVE_MODE_GAMMA) {
    drawGammaLabel(&dc);
    drawGammaValue(&dc);
  }
  redrawGraph(&dc);
}

HBRUSH CGammaCurveDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
  // Together with the hollow brush this lets the skin show behind the controls.
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

// Counterpart of OnShowWindow, which locks the block for the time the window is visible.
void CGammaCurveDlg::OnHidden() {
  if (draggingFlag) endDrag();
  unlockCurveBlock();
}

void CGammaCurveDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (!show) return;
  lockCurveBlock();
  // Needs the lock made just before, since CurrentCurveTable gives null without it.
  if (undoTable && CurrentCurveTable()) std::memcpy(undoTable, CurrentCurveTable(), TABLE_SIZE);
  if (reloadCurves) {
    disableUndo();
    reloadCurves = FALSE;
  }
  if (!currentSettings) return;
  mode = recordMode();
  selectModeButton(mode);
  showGammaTexts(mode == CURVE_MODE_GAMMA);
  if (mode == CURVE_MODE_GAMMA) {
    placeMarker();
    buildDisplayCurve();
  }
}

// --- undo, reset, files ---------------------------------------------------

void CGammaCurveDlg::OnUndo() {
  CurveBlockUse use(this);
  if (mode != CURVE_MODE_GAMMA) {
    // The table and the points go back together as they were saved at the button press. They
    // already agree, so nothing is rebuilt.
    if (CurrentCurveTable() && undoTable) std::memcpy(CurrentCurveTable(), undoTable, TABLE_SIZE);
    if (CHandleList* list = CurrentList()) list->CopyFrom(undoList);
    storeDeepCurve();
  } else if (DisplayTable() && undoTable) {
    std::memcpy(DisplayTable(), undoTable, TABLE_SIZE);
  }
  CClientDC dc(this);
  redrawGraph(&dc);
  refreshPreview();
  disableUndo();
}

void CGammaCurveDlg::OnReset() { ResetCurves(); }

void CGammaCurveDlg::ResetCurves() {
  CurveBlockUse use(this);
  if (displayTables)
    for (int c = 0; c < CHANNEL_COUNT; ++c) identity(displayTables + c * TABLE_SIZE);
  ResetSettingsCurves(currentSettings);
  // The marker and its curve follow the gamma of 1.0 at once.
  placeMarker();
  if (mode == CURVE_MODE_GAMMA) buildDisplayCurve();
  refreshPreview();
  disableUndo();
  InvalidateGraph(TRUE);
  ShowWindow(SW_SHOWNA);
}

// The curve file the user picks in the open or save dialog, which starts
// in the package folder; the main dialog is disabled while it is up.
BOOL CGammaCurveDlg::askCurveFile(BOOL open, CString* path) {
  CString title;
  title.LoadString(IDS_MODULE_TITLE);
  CFileDialog dialog(open, "crv", "*.crv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kCurveFileFilter, this);
  dialog.m_ofn.lpstrInitialDir = workingFolder;
  dialog.m_ofn.lpstrTitle = title;
  if (theScannerDialog) theScannerDialog->EnableWindow(FALSE);
  const BOOL chosen = dialog.DoModal() == IDOK;
  if (theScannerDialog) theScannerDialog->EnableWindow(TRUE);
  if (chosen) *path = dialog.GetPathName();
  return chosen;
}

// A file that cannot be read as a curve file is reported and changes
// nothing; after a load or Cancel the window shows again, reading
// everything anew.
void CGammaCurveDlg::OnLoad() {
  CString path;
  if (askCurveFile(TRUE, &path)) {
    // Tested after the dialog and not before, because its modal loop handles other messages while
    // it is open.
    if (!currentSettings) return;
    CurveFileData data;
    if (!ReadCurveFile(path, &data)) {
      ShowMessage(m_hWnd, IDS_NOT_A_CURVE_FILE, MSG_ERROR, static_cast<const char*>(path));
      return;
    }
    // ReadCurveFile has accepted only points in 0..255. They are brought to the job's scale before
    // they enter its record, since the tables are then built from the record.
    for (std::vector<POINT>& points : data.points) ScaleCurvePointsToJob(&points, *currentSettings);
    ApplyCurveFile(data, currentSettings);
    rebuildLoadedTables();
  }
  SetFocus();
  disableUndo();
  // Showing the window again runs OnShowWindow, which copies the new table for undo and takes the
  // mode, marker and gamma curve from the record.
  ShowWindow(SW_HIDE);
  ShowWindow(SW_SHOW);
  refreshPreview();
}

// Every channel's table from its loaded points: straight segments for the
// segmental mode, else smooth (the gamma value mode shows smooth curves when
// the user goes back to the curves).
void CGammaCurveDlg::rebuildLoadedTables() {
  HGLOBAL block = theJobList ? theJobList->GetCurveTables() : nullptr;
  if (!block || !currentSettings) return;
  // Uses the record's own lists at the job's own table size, not deepView's, since the points were
  // scaled to the job before they were stored.
  const int size = CurveTableSize(currentSettings->bitsPerSample);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const CHandleList* list = GetCurveList(*currentSettings, c);
    if (currentSettings->curveMode == CURVE_MODE_SEGMENTS)
      CJobList::BuildSegmentTable(block, c, list, size);
    else
      CJobList::BuildSplineTable(block, c, list, size);
  }
}

void CGammaCurveDlg::OnSave() {
  CString path;
  // The record to write comes from deepView.OnGrid, because ReadCurveFile refuses points outside
  // 0..255.
  if (askCurveFile(FALSE, &path) && currentSettings) WriteCurveFile(path, deepView.OnGrid(*currentSettings));
  SetFocus();
}

// --- the mouse ----------------------------------------------------------------

void CGammaCurveDlg::OnLButtonDown(UINT, CPoint point) {
  if (!currentSettings || !inGraph(point)) {
    Default();
    return;
  }
  CurveBlockUse use(this);
  SetCapture();
  draggingFlag = TRUE;
  if (mode == CURVE_MODE_GAMMA) {
    if (undoTable && DisplayTable()) std::memcpy(undoTable, DisplayTable(), TABLE_SIZE);
    RECT band = {};
    GetControlRect(IDC_GRAPH, &band);
    const int middle = band.top + (band.bottom - band.top + 1) / 2;
    // Keeps the cursor in a band 6 pixels high around the middle of the graph while the marker is
    // dragged. ClipCursor takes screen coordinates, hence the mapping that follows; endDrag and
    // OnDestroy lift the limit.
    RECT clip = {band.left + 3, middle - 3, band.right - 3, middle + 3};
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&clip), 2);
    ::ClipCursor(&clip);
    return;
  }
  CHandleList* list = CurrentList();
  BYTE* table = CurrentCurveTable();
  if (!list || !table) return;
  // Saved before the press changes anything, so one undo takes back the whole drag, including a
  // point added by the press itself.
  if (undoTable) std::memcpy(undoTable, table, TABLE_SIZE);
  undoList.CopyFrom(*list);
  undoButton.EnableWindow(TRUE);
  const POINT at = ClientToCurve(point, 0, TABLE_SIZE - 1, 0, TABLE_SIZE - 1);
  TWHandle* hit = nullptr;
  const int result = list->HitTest(at.x, at.y, &hit, TABLE_SIZE);
  draggedPoint = nullptr;
  draggedPosition = previousPoint = nextPoint = nullptr;
  removalFlag = FALSE;
  // draggingFlag stays set when no point was hit, but with draggedPoint null dragPoint returns at
  // once until the button is released.
  if (result < 0 || !hit) return;
  CClientDC dc(this);
  eraseCurveGraph(&dc);
  POSITION position = list->Find(hit);
  POSITION before = position, after = position;
  // GetPrev and GetNext move their argument along the list. It becomes null when the point is the
  // first or the last, and dragPoint knows an end point by that.
  list->GetPrev(before);
  list->GetNext(after);
  switch (result) {
    case CHandleList::HitEndPoint:
    case CHandleList::HitNearEnd:
      // These two cases change the level alone; x stays as it was.
      hit->Set(hit->x, at.y);
      break;
    case CHandleList::HitNearInner: {
      // A click in the column of a close neighbour must not pass it.
      LONG x = at.x;
      // With neighbours at x = 100 and x = 110 the point is held to 101..109, so the list stays in
      // rising order of x.
      if (before) x = std::max<LONG>(x, static_cast<const TWHandle*>(list->GetAt(before))->x + 1);
      if (after) x = std::min<LONG>(x, static_cast<const TWHandle*>(list->GetAt(after))->x - 1);
      hit->Set(x, at.y);
      break;
    }
    case CHandleList::HitInsertBefore: {
      TWHandle* added = new TWHandle(at.x, at.y);
      position = list->InsertBefore(position, added);
      hit = added;
      // The new point lies between before and the point that was hit. Its neighbour on the right
      // is now the point hit, so after is looked up again while before still holds.
      after = position;
      list->GetNext(after);
      break;
    }
    default:
      break;
  }
  rebuildCurveTable();
  drawCurveGraph(&dc);
  draggedPoint = hit;
  draggedPosition = position;
  previousPoint = before;
  nextPoint = after;
}

void CGammaCurveDlg::OnMouseMove(UINT, CPoint point) {
  if (::GetFocus() != m_hWnd && !IsChild(CWnd::GetFocus())) SetFocus();
  if (!draggingFlag) {
    Default();
    return;
  }
  CurveBlockUse use(this);
  if (mode == CURVE_MODE_GAMMA)
    dragMarker(point.x);
  else
    dragPoint(point);
}

// Takes an inner point off the list when it is pulled out of the graph or past a neighbour, and
// puts it back when it returns between them. previousPoint and nextPoint stay fixed during the
// drag, since they mark its place while it is out.
void CGammaCurveDlg::dragPoint(CPoint point) {
  CHandleList* list = CurrentList();
  if (!draggedPoint || !list) return;
  CClientDC dc(this);
  const TWHandle* previous = previousPoint ? static_cast<const TWHandle*>(list->GetAt(previousPoint)) : nullptr;
  const TWHandle* next = nextPoint ? static_cast<const TWHandle*>(list->GetAt(nextPoint)) : nullptr;
  if (!inGraph(point)) {
    if (previous && next && list->GetCount() > 2 && !removalFlag) {
      eraseCurveGraph(&dc);
      // The entry leaves the list but the point lives on in draggedPoint, ready to be inserted
      // again; endDrag deletes it if it is still out then.
      list->RemoveAt(draggedPosition);
      draggedPosition = nullptr;
      removalFlag = TRUE;
    }
  } else {
    const POINT at = ClientToCurve(point, 0, TABLE_SIZE - 1, 0, TABLE_SIZE - 1);
    eraseCurveGraph(&dc);
    if (!removalFlag && list->GetCount() > 2 && ((previous && at.x <= previous->x) || (next && at.x >= next->x))) {
      list->RemoveAt(draggedPosition);
      draggedPosition = nullptr;
      removalFlag = TRUE;
    } else if (removalFlag && (!previous || at.x > previous->x) && (!next || at.x < next->x)) {
      // Inserting makes a new list entry, so the position has to be taken again for a later
      // removal.
      draggedPosition =
          previous ? list->InsertAfter(previousPoint, draggedPoint) : list->InsertBefore(nextPoint, draggedPoint);
      removalFlag = FALSE;
    }
    // The end points keep their x.
    if (previous && next)
      draggedPoint->Set(at.x, at.y);
    else
      draggedPoint->Set(draggedPoint->x, at.y);
  }
  // A moved point changes just the two segments beside it, so the rebuild runs from neighbour to
  // neighbour; for an end point the null neighbour stands for that end of the list. The smooth
  // curve is rebuilt whole from its knots.
  if (mode == CURVE_MODE_SEGMENTS)
    BuildSegmentTable(previousPoint, nextPoint);
  else
    BuildSmoothTable();
  SnapPoints();
  drawCurveGraph(&dc);
}

void CGammaCurveDlg::dragMarker(int x) {
  if (!currentSettings) return;
  CClientDC dc(this);
  drawMarker(&dc, TRUE);
  {
    // The braces end the mapping before the marker is drawn, which works in client pixels.
    GraphMap map(this, &dc, graph);
    drawCurve(&dc, DisplayTable(), kErase);
  }
  const int lo = graph.left + 3, hi = graph.right - 3;
  // At lo itself MarkerXToGamma would take the logarithm of 0, so the marker stops one pixel to
  // the right of it.
  if (x <= lo) x = lo + 1;
  if (x >= hi) x = hi;
  marker.x = x;
  drawMarker(&dc, FALSE);
  if (markerRegion.m_hObject)
    ::SetRectRgn(markerRegion, x - MARKER_HALF, marker.y - MARKER_HALF, x + MARKER_HALF, marker.y + MARKER_HALF);
  // The value is taken from the limited x, so the record agrees with the marker on the screen; the
  // curve is then built from the record.
  currentSettings->gamma[Channel()] = MarkerXToGamma(x);
  buildDisplayCurve();
  {
    GraphMap map(this, &dc, graph);
    drawCurve(&dc, DisplayTable(), channelColour());
  }
  drawGammaValue(&dc);
}

// Edges included: a click on the right edge reaches level 255.
BOOL CGammaCurveDlg::inGraph(POINT point) const {
  return point.x >= graph.left && point.x <= graph.right && point.y >= graph.top && point.y <= graph.bottom;
}

void CGammaCurveDlg::OnLButtonUp(UINT, CPoint) { endDrag(); }

// Losing the capture ends a drag as the button's release does, so the
// cursor is never left confined.
void CGammaCurveDlg::OnCaptureChanged(CWnd* wnd) {
  if (!draggingFlag || (wnd && wnd->m_hWnd == m_hWnd)) return;
  endDrag();
}

void CGammaCurveDlg::endDrag() {
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, and
  // OnCaptureChanged would otherwise call this method again.
  draggingFlag = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (removalFlag) delete draggedPoint;
  removalFlag = FALSE;
  draggedPoint = nullptr;
  draggedPosition = previousPoint = nextPoint = nullptr;
  if (mode == CURVE_MODE_GAMMA) ::ClipCursor(nullptr);
  refreshPreview();
  if (theScannerDialog) theScannerDialog->presetIndex = PRESET_USER;
}
