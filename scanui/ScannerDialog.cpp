/*
 * Runs the main scanner dialog from construction to teardown. The constructor loads the button
 * pictures and makes the preview pane, then creates the window; that brings on OnInitDialog, which
 * places and subclasses the controls, picks up the current job and restores stored settings.
 * Afterwards commands and button messages lead to OnScan, OnPreview, OnClose, a paper preset or a
 * tool window. OnDestroy writes settings back and deletes the tool windows, while the preview, the
 * counter and the three-region button live until the destructor.
 */
#include "ScannerDialog.h"

#include <array>

#include "CalibrationDlg.h"
#include "Counter.h"
#include "DeviceType.h"
#include "DriverSession.h"
#include "FunButton.h"
#include "IniSettings.h"
#include "LibraryUtils.h"
#include "JobList.h"
#include "Menu.h"
#include "PreviewWnd.h"
#include "ScanMessages.h"
#include "ScannerSession.h"
#include "TaggedFile.h"
#include "WinApp.h"

CScannerDialog* theScannerDialog = nullptr;
// OnInitDialog creates this button and the counter below; the dialog's destructor deletes both and
// nulls the pointers.
CFunButton* theFunButton = nullptr;
CCounter* theCounter = nullptr;
int batchPageCount = 0;
// Read once in the dialog's constructor, so it has to be set before that. While it is null the
// dialog makes a CPreviewWnd; either way the dialog owns the result.
PreviewPane* (*previewPaneFactory)(HBRUSH background) = nullptr;

namespace {

enum : int {
  IDC_FRAME = 111, IDC_ZOOM_IN = 112, IDC_ZOOM_OUT = 113, IDC_PAPER = 114, IDC_LOCK = 360,
  IDC_CALIBRATE = 362, IDC_GRAY_PREVIEW = 169, IDC_PREVIEW_PLACE = 116, IDC_COUNTER_PLACE = 300,
  IDC_HIDDEN_PLACE = 127, IDC_MATERIAL = 157,
};

struct Placement {
  int id, x, y, width, height;
};

// The controls on the skin (client pixels).
const Placement kLayout[] = {
    {IDC_ZOOM_IN, 189, 26, 32, 31},  {IDC_ZOOM_OUT, 220, 26, 32, 31},  {120, 39, 71, 86, 63},
    {126, 32, 136, 93, 61},          {124, 32, 200, 93, 61},           {121, 32, 262, 93, 61},
    {122, 315, 71, 97, 63},          {131, 313, 135, 97, 63},          {371, 313, 200, 96, 61},
    {372, 315, 263, 90, 60},         {IDC_PREVIEW_PLACE, 130, 60, 179, 258},
    {IDC_COUNTER_PLACE, 172, 336, 92, 29}, {IDC_HIDDEN_PLACE, 307, 26, 273, 214},
    {IDC_LOCK, 257, 227, 28, 27},    {IDC_CALIBRATE, 257, 227, 28, 27}};

// The polygon is in the button's own client coordinates, because it is tested against the points
// of the button's mouse messages.
struct RegionSpec {
  int id;
  UINT bitmaps[4];
  UINT tip;
  POINT polygon[4];
};

// In the dialog's order of its region buttons: Basic, Job, Gamma, Shadow,
// BC, Auto, Info, About.
const RegionSpec kRegions[8] = {
    {120, {240, 241, 431, 0}, 21120, {{28, 10}, {7, 54}, {75, 56}, {76, 10}}},
    {124, {252, 253, 438, 0}, 21122, {{9, 8}, {85, 8}, {84, 54}, {13, 55}}},
    {122, {249, 250, 443, 444}, 21124, {{11, 10}, {60, 10}, {79, 55}, {10, 56}}},
    {121, {439, 440, 441, 442}, 21123, {{17, 10}, {89, 11}, {85, 55}, {29, 56}}},
    {126, {243, 244, 436, 437}, 21121, {{12, 8}, {82, 8}, {84, 54}, {6, 54}}},
    {131, {445, 446, 447, 448}, 21125, {{14, 12}, {13, 56}, {87, 56}, {83, 11}}},
    {371, {449, 450, 451, 452}, 21126, {{11, 8}, {10, 53}, {79, 53}, {84, 8}}},
    {372, {455, 453, 454, 456}, 21127, {{13, 10}, {13, 55}, {63, 54}, {78, 11}}}};

void place(HWND dialog, int id, int x, int y, int width, int height) {
  ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The command ranges leave gaps, such as 123 and 125, so that just the ids listed in kRegions
// reach OnToolWindowCommand.
BEGIN_MESSAGE_MAP(CScannerDialog, CSkinDialog)
  ON_WM_CLOSE()
  ON_COMMAND(108, OnClose)
  ON_COMMAND(107, OnScan)
  ON_COMMAND(106, OnPreview)
  ON_MESSAGE(WM_FUNBUTTON, OnFunButton)
  ON_COMMAND(IDC_FRAME, OnToolFrame)
  ON_COMMAND(IDC_ZOOM_IN, OnToolZoomIn)
  ON_COMMAND(IDC_ZOOM_OUT, OnToolZoomOut)
  ON_COMMAND(IDC_PAPER, OnPaperSizeMenu)
  ON_COMMAND(IDC_CALIBRATE, OnCalibrate)
  ON_COMMAND_RANGE(120, 120, OnToolWindowCommand)
  ON_COMMAND_RANGE(121, 122, OnToolWindowCommand)
  ON_COMMAND_RANGE(124, 124, OnToolWindowCommand)
  ON_COMMAND_RANGE(126, 126, OnToolWindowCommand)
  ON_COMMAND_RANGE(131, 131, OnToolWindowCommand)
  ON_COMMAND_RANGE(371, 372, OnToolWindowCommand)
  ON_WM_SYSCOMMAND()
  ON_WM_SETCURSOR()
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CScannerDialog::CScannerDialog(CWnd* parent)
    : CSkinDialog(IDD_SCANNER, parent),
      presetIndex(PRESET_USER),
      materialFlag(0),
      thresholdWindow(nullptr),
      basicWindow(nullptr),
      bcWindow(nullptr),
      jobWindow(nullptr),
      shadowWindow(nullptr),
      gammaWindow(nullptr),
      autoWindow(nullptr),
      infoWindow(nullptr),
      aboutWindow(nullptr),
      currentToolButton(nullptr),
      grayPreview(0),
      currentJob(nullptr),
      previewTool(TOOL_FRAME),
      paperSizeIndex(0),
      panelOpen(1) {
  // The pictures are loaded before the window exists, since OnInitDialog sizes the buttons to
  // them.
  for (const ToolButton& t : toolButtons()) {
    t.button->LoadBitmaps(t.up, t.down);
    t.button->SetTipId(t.tip);
  }
  for (int i = 0; i < 8; ++i) {
    CRegionButton* b = regionButton(i);
    const RegionSpec& r = kRegions[i];
    b->LoadBitmaps(r.bitmaps[0], r.bitmaps[1], r.bitmaps[2], r.bitmaps[3]);
    b->SetTipId(r.tip);
    b->SetRegion(r.polygon, 4);
    b->controlId = static_cast<UINT>(r.id);
  }
  backgroundBrush.CreateSolidBrush(0xBFBFBF);
  // The brush must be created before its handle is passed on here.
  preview.reset(previewPaneFactory ? previewPaneFactory(backgroundBrush) : new CPreviewWnd(backgroundBrush));
  // OnInitDialog runs inside this call and already uses the buttons and the preview, so Create
  // comes last.
  Create(IDD_SCANNER, parent);
}

CScannerDialog::~CScannerDialog() {
  if (currentJob) theIniSettings.SetCurrentJob(currentJob->GetPath());
  // Done in this body, while OnDestroy and the members it uses still exist. The preview's window
  // goes down with its parent, and the preview object is deleted after that.
  if (m_hWnd) DestroyWindow();
  preview.reset();
  delete theCounter;
  theCounter = nullptr;
  delete theFunButton;
  theFunButton = nullptr;
  // OnDestroy has cleared the links if there was a window; the comparison spares a link that
  // another dialog has set since.
  if (scanWindowLinks.dialog == this) scanWindowLinks.dialog = nullptr;
}

// In the order in which they are attached.
std::array<CScannerDialog::ToolButton, 6> CScannerDialog::toolButtons() {
  return {{{&frameButton, IDC_FRAME, 201, 202, 21161},
           {&zoomInButton, IDC_ZOOM_IN, 204, 205, 21160},
           {&zoomOutButton, IDC_ZOOM_OUT, 207, 208, 21162},
           {&calibrateButton, IDC_CALIBRATE, 478, 479, 30002},
           {&paperButton, IDC_PAPER, 216, 217, 21166},
           {&lockButton, IDC_LOCK, 470, 471, 30000}}};
}

// Index i must mean the same button as row i of kRegions, because the constructor and OnInitDialog
// pair the two by index: 2 is gammaButton here and id 122 there. Reorder both together.
CRegionButton* CScannerDialog::regionButton(int i) {
  CRegionButton* buttons[8] = {&basicButton, &jobButton, &gammaButton, &shadowButton,
                               &bcButton,    &autoButton, &infoButton,  &aboutButton};
  return buttons[i];
}

void CScannerDialog::LayoutControls() {
  CBitmap skin;
  if (skin.LoadBitmap(IDB_SKIN)) {
    BITMAP info;
    skin.GetBitmap(&info);
    RECT r;
    GetWindowRect(&r);
    // The window follows the skin's size: a bitmap of 400 x 500 gives a window of 401 x 527. If
    // the skin can't be loaded, the size stays as it was.
    MoveWindow(r.left, r.top, info.bmWidth + 1, info.bmHeight + 27, FALSE);
  }
  const WORD type = GetDeviceType();
  const bool withTray = type == 3 || type == 4;
  place(m_hWnd, IDC_FRAME, 157, type == 4 ? 25 : 26, 32, 31);
  place(m_hWnd, IDC_PAPER, 250, 26, withTray ? 28 : 32, withTray ? 27 : 31);
  place(m_hWnd, IDC_GRAY_PREVIEW, 257, withTray ? 169 : 182, 28, 27);
  // The three controls placed above depend on the scanner type and are absent from kLayout, so
  // this loop does not move them again.
  for (const Placement& p : kLayout) place(m_hWnd, p.id, p.x, p.y, p.width, p.height);
}

BOOL CScannerDialog::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  LayoutControls();
  // Centering needs the final window size, so it follows LayoutControls.
  CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
  const WORD type = GetDeviceType();

  theFunButton = new CFunButton(RECT{134, 378, 295, 452}, this, 233);
  theFunButton->SetScanBitmaps(234, 432);
  theFunButton->SetPreviewBitmaps(231, 433);
  theFunButton->SetCloseBitmaps(237, 434);
  theCounter = new CCounter(AfxGetResourceHandle(), 339, 435, GetDlgItem(IDC_COUNTER_PLACE), 4, 4800);

  if (type != 3) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOCK), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MATERIAL), SW_HIDE);

  const bool withTray = type == 3 || type == 4;
  for (const ToolButton& t : toolButtons()) {
    t.button->SubclassDlgItem(t.id, this);
    // The paper button keeps the smaller size of the models with a tray.
    if (!(t.id == IDC_PAPER && withTray)) t.button->SizeToContent();
    // Buttons of the checkable kind start unchecked; RestorePreviewTool later checks the one for
    // the restored tool.
    if (auto* check = dynamic_cast<CCheckBitmapButton*>(t.button)) check->SetCheck(0);
  }
  for (int i = 0; i < 8; ++i) {
    regionButton(i)->SubclassDlgItem(kRegions[i].id, this);
    regionButton(i)->SizeToContent();
    regionButton(i)->DrawPressed(0);
  }
  if (type != 3) SubclassControls3d();

  // With FALSE, GetSystemMenu returns this window's own copy of the menu, so the added item
  // appears in no other window.
  CMenu* system = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE));
  CString about;
  about.LoadString(3014);
  if (system && system->m_hMenu) system->AppendMenu(MF_STRING, IDM_ABOUT, about);

  if (theJobList) {
    // There may be no current job. The settings pointer is then left alone, which is why it is
    // tested before each use below.
    currentJob = theJobList->GetCurrentJob();
    if (currentJob) currentSettings = currentJob->GetSettings();
  }
  scanWindowLinks.dialog = this;
  if (currentSettings) theCounter->SetValue(currentSettings->resolution);

  RECT area = {0, 0, 0, 0};
  GetControlRect(IDC_PREVIEW_PLACE, &area);
  // The preview lies one pixel inside its placeholder on each side: a rectangle of (130, 60, 309,
  // 318) gives (131, 61, 308, 317).
  preview->Create(this, area.left + 1, area.top + 1, area.right - 1, area.bottom - 1);
  if (currentSettings)
    preview->SetFrameArea(currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                          currentSettings->frameBottom);
  preview->InitPreviewImage();

  materialFlag = theIniSettings.GetMaterial();
  paperSizeIndex = theIniSettings.GetPaperSize();
  presetIndex = PRESET_USER;
  grayPreview = theIniSettings.GetGrayPreview();
  RestorePreviewTool();

  // Bit 0x20 is required for the material flag. Type 3 needs exactly 0x20: flags of 0x21 pass this
  // test but fail the next, which also resets the stored setting.
  if (!(initRecord.deviceFlags & 0x20)) materialFlag = 0;
  if (type == 3 && initRecord.deviceFlags != 0x20) {
    materialFlag = 0;
    theIniSettings.SetMaterial(0);
  }
  // Flag 1 becomes 4 in the settings and other values 0. This follows the two checks above so that
  // a cleared flag reaches the settings.
  if (currentSettings) currentSettings->material = materialFlag == 1 ? 4 : 0;

  UpdateToneButtonTip();
  preview->SetTool(theIniSettings.GetPrevTool());
  EnableToneButtons();
  ShowPanelControls();

  // The calibration is stored in the work folder; the scanner dialog is
  // not the engine's yet, so the calibration dialog has no owner.
  if (type == 4) {
    char work[MAX_PATH] = "";
    theIniSettings.GetWorkPath(work, 0);
    // DoModal returns only when the calibration dialog is closed, so without a valid calibration
    // file the construction of this dialog waits here.
    if (!CheckFileTag((std::string(work) + "defcalib.cal").c_str(), TAGGED_FILE_CALIBRATION)) {
      CCalibrationDlg calibration(nullptr);
      calibration.DoModal();
    }
  }
  return TRUE;
}

void CScannerDialog::RestorePreviewTool() {
  const int stored = theIniSettings.GetPrevTool();
  // A stored number other than the two zoom tools falls back to the frame tool, so
  // currentToolButton is set and checked in every case.
  previewTool = stored == TOOL_ZOOM_IN || stored == TOOL_ZOOM_OUT ? stored : TOOL_FRAME;
  currentToolButton = previewTool == TOOL_ZOOM_IN    ? &zoomInButton
                      : previewTool == TOOL_ZOOM_OUT ? &zoomOutButton
                                                     : &frameButton;
  currentToolButton->SetCheck(1);
}

// The lock and calibrate buttons share one place at (257, 227), so at most one may be visible:
// lock for type 3, calibrate for type 4.
void CScannerDialog::ShowPanelControls() {
  const WORD type = GetDeviceType();
  for (int id : {IDC_FRAME, IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PAPER}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
  if (type == 3) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOCK), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CALIBRATE), type == 4 ? SW_SHOW : SW_HIDE);
}

BOOL CScannerDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The menu ids follow the preset order, so ID_PAPER_FIRST + 2 selects index 2. Returning TRUE
  // here keeps them away from the message map.
  if (id >= ID_PAPER_FIRST && id <= ID_PAPER_LAST) {
    paperSizeIndex = static_cast<int>(id - ID_PAPER_FIRST);
    preview->SetPaperPreset(paperSizeIndex);
    return TRUE;
  }
  return CSkinDialog::OnCommand(wParam, lParam);
}

void CScannerDialog::OnClose() {
  if (IsBusy()) {
    // While busy, the wish to close is only recorded and the window stays open.
    closeRequested = TRUE;
    return;
  }
  // The window is not destroyed here; the close request goes out as a notification.
  NotifyDataSource(NOTIFY_CLOSE);
}

BOOL CScannerDialog::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (!IsBusy()) return CSkinDialog::OnSetCursor(wnd, hitTest, message);
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  // TRUE ends the cursor handling, so the window under the mouse does not replace the wait cursor
  // with its own.
  return TRUE;
}

LRESULT CScannerDialog::OnFunButton(WPARAM code, LPARAM) {
  switch (code) {
    case FUNBUTTON_CLOSE:
      OnClose();
      break;
    case FUNBUTTON_SCAN:
      OnScan();
      break;
    case FUNBUTTON_PREVIEW:
      OnPreview();
      break;
    default:
      break;
  }
  return 0;
}

void CScannerDialog::OnSysCommand(UINT id, LPARAM) {
  if ((id & 0xFFF0) == (IDM_ABOUT & 0xFFF0) && id == IDM_ABOUT) {
    // 372 is also the id of the About button, so menu and button open the same window.
    openToolWindow(372);
    return;
  }
  // Other system commands, such as moving or minimizing, still need the default handling.
  Default();
}

void CScannerDialog::OnPaint() {
  CPaintDC dc(this);
  DrawBitmapAt(&dc, IDB_SKIN, 0, 0);
  UpdateScanInfo();
}

HBRUSH CScannerDialog::OnCtlColor(CDC* dc, CWnd*, UINT) {
  // Control text is drawn without a background box, so what lies behind it stays visible.
  dc->SetBkMode(TRANSPARENT);
  return reinterpret_cast<HBRUSH>(Default());
}

void CScannerDialog::OnDestroy() {
  theIniSettings.SetPrevTool(static_cast<WORD>(previewTool));
  theIniSettings.SetGrayPreview(static_cast<WORD>(grayPreview));
  theIniSettings.SetPaperSize(static_cast<WORD>(paperSizeIndex));
  theIniSettings.SetOpenStatus(static_cast<WORD>(panelOpen));
  RECT r;
  // The window still exists during WM_DESTROY, so its last position can be read and stored.
  GetWindowRect(&r);
  theIniSettings.SetWindowState(1, &r);
  // The list holds the addresses of the members, so that each can be nulled after its window is
  // deleted. A window that was never opened is null, and deleting null does nothing.
  for (ToolWindow** w : {&thresholdWindow, &basicWindow, &bcWindow, &jobWindow, &shadowWindow, &gammaWindow,
                         &autoWindow, &infoWindow, &aboutWindow}) {
    delete *w;
    *w = nullptr;
  }
  // Clears the whole table, not just this dialog's link, once the tool windows are gone.
  scanWindowLinks = {};
  Default();
}

void CScannerDialog::showMessage(UINT id) {
  // Disabled while the message is up, so no scan or second command can start from the dialog. It
  // is enabled again before SetFocus, because a disabled window can't take the focus.
  EnableWindow(FALSE);
  ShowMessage(m_hWnd, id, MSG_ERROR);
  EnableWindow(TRUE);
  SetFocus();
}
