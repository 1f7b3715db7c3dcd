/*
 * Sizes the frame so that its client area shows the whole background bitmap above a status bar,
 * and uses that bar for messages and a progress line. The two size helpers serve both the creation
 * record and the later size limits. OnCreate makes the status bar, and the layout, text and
 * drawing code leave the control alone while its handle is null. Progress runs as begin, draw,
 * end, with shownProgress holding the last percentage and -1 outside a run. A load-file message
 * imports the image named in the profile.
 */
#include "MainFrm.h"

#include <commctrl.h>

#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

constexpr UINT kStatusBarId = 0xE801;
constexpr DWORD kAddTitleStyle = 0x8000;
constexpr int kMinTrackWidth = 610;
constexpr int kMinTrackHeight = 400;
constexpr int kStatusLineHeight = 22;
constexpr int kCountsPaneWidth = 160;

SIZE backgroundSize() {
  BITMAP info = {};
  CKivApp* app = KivApp();
  // A zero size stands for "no background"; both callers test the width for it before they use the
  // numbers.
  if (app && app->background.GetSafeHandle() && ::GetObjectA(app->background.GetSafeHandle(), sizeof info, &info))
    return SIZE{info.bmWidth, info.bmHeight};
  return SIZE{0, 0};
}

// The frame around a client area that shows the whole picture above the
// status line.
SIZE fittedSize(SIZE picture) {
  // Example: a 640 x 480 picture with 4-pixel borders and a caption and menu of 19 pixels each
  // gives 640 + 8 = 648 by 480 + 8 + 19 + 19 + 22 = 548.
  const int frameX = ::GetSystemMetrics(SM_CXSIZEFRAME), frameY = ::GetSystemMetrics(SM_CYSIZEFRAME);
  return SIZE{picture.cx + 2 * frameX, picture.cy + 2 * frameY + ::GetSystemMetrics(SM_CYCAPTION) +
                                           ::GetSystemMetrics(SM_CYMENU) + kStatusLineHeight};
}

}  // namespace

CMainFrame::CMainFrame() : statusBar(nullptr), shownProgress(-1) {}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.lpszClass = "KivMainWnd";
  cs.style &= ~static_cast<LONG>(kAddTitleStyle);
  FitToBackground(cs);
  return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::FitToBackground(CREATESTRUCTA& cs) const {
  const SIZE picture = backgroundSize();
  // Without a picture the record keeps the size and place it came with.
  if (picture.cx <= 0) return;
  const SIZE outer = fittedSize(picture);
  cs.cx = outer.cx;
  cs.cy = outer.cy;
  RECT work = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Centred in the work area, which leaves out the taskbar: a 648-pixel frame in a work area from
  // 0 to 1024 starts at 188.
  cs.x = work.left + ((work.right - work.left) - cs.cx) / 2;
  cs.y = work.top + ((work.bottom - work.top) - cs.cy) / 2;
  // A frame larger than the work area gets a negative offset from the centring, so it is moved
  // back until its top left corner, and with it the caption, is on screen.
  if (cs.x < work.left) cs.x = work.left;
  if (cs.y < work.top) cs.y = work.top;
}

int CMainFrame::OnCreate(LPCREATESTRUCTA cs) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  // Made before the base class handles the creation, so the handle is already set when that code
  // runs. The zero size does not matter: the control sizes itself when LayoutBars sends it
  // WM_SIZE.
  statusBar = ::CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kStatusBarId)), AfxGetInstanceHandle(),
                                nullptr);
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  setStatusText(nullptr);
  return 0;
}

// Takes the client area and hands it back shortened by the bar's height. The pane array holds
// right edges, not widths: a client width of 640 gives 480 for pane 0, and -1 lets pane 1 run to
// the border.
void CMainFrame::LayoutBars(RECT& client) {
  if (!statusBar) return;
  ::SendMessageA(statusBar, WM_SIZE, 0, 0);
  RECT bar = {};
  ::GetWindowRect(statusBar, &bar);
  const int height = bar.bottom - bar.top;
  // Pane 1 holds the image counts.
  const int panes[2] = {client.right - kCountsPaneWidth, -1};
  ::SendMessageA(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(panes));
  client.bottom -= height;
}

void CMainFrame::setStatusText(const char* text) {
  if (!statusBar) return;
  // Declared outside the if because its buffer must still exist when the message is sent. A null
  // text selects the idle message.
  CString idle;
  if (!text) idle.LoadString(IDS_IDLE_MESSAGE);
  ::SendMessageA(statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text ? text : static_cast<const char*>(idle)));
}

void CMainFrame::BeginStatusProgress(const char* text) {
  progressText = text ? text : "";
  shownProgress = 0;
  setStatusText(progressText);
  DrawStatusProgress(0);
}

void CMainFrame::DrawStatusProgress(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // Stored before the handle is tested, so GetShownProgress is right even without a status bar.
  shownProgress = percent;
  if (!statusBar) return;
  RECT pane = {};
  ::SendMessageA(statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&pane));
  ::InflateRect(&pane, -1, -1);
  // The line sits right of the text: a third of the pane.
  RECT line = pane;
  // Example: a pane from 1 to 301 puts the line at 201 to 301, and 50 percent fills it up to 251.
  line.left = pane.right - (pane.right - pane.left) / 3;
  HDC dc = ::GetDC(statusBar);
  ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT done = line;
  done.right = line.left + (line.right - line.left) * percent / 100;
  ::FillRect(dc, &done, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  ::FrameRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
  ::ReleaseDC(statusBar, dc);
}

void CMainFrame::EndStatusProgress() {
  shownProgress = -1;
  setStatusText(nullptr);
  // The line was painted straight onto the control, which knows nothing of it; only a repaint with
  // erased background removes it.
  if (statusBar) ::InvalidateRect(statusBar, nullptr, TRUE);
}

void CMainFrame::RefreshRecycleButton() {}

void CMainFrame::RestoreBarState(const char*) {}

UINT CMainFrame::GetSpeedBarCommandAtCursor() const { return 0; }

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  info->ptMinTrackSize.x = kMinTrackWidth;
  info->ptMinTrackSize.y = kMinTrackHeight;
  // No larger than the background: maximised, the frame shows it whole.
  const SIZE picture = backgroundSize();
  if (picture.cx > 0) {
    info->ptMaxTrackSize.x = info->ptMaxSize.x = fittedSize(picture).cx;
    info->ptMaxTrackSize.y = info->ptMaxSize.y = fittedSize(picture).cy;
  }
}

LRESULT CMainFrame::OnLoadFile(WPARAM faxFlag, LPARAM) {
  CKivApp* app = KivApp();
  CString file = app->GetProfileString("MainFrame", "LoadFile", "");
  if (file.IsEmpty()) return 0;
  // ReverseFind returns -1 for a name without a backslash, so Mid then starts at 0 and the whole
  // name becomes the title.
  CString title = file.Mid(file.ReverseFind('\\') + 1);
  if (CKivDoc* doc = app->GetActiveDoc()) {
    // The fax step depends on the import: a failed import sends nothing, whatever the flag says.
    if (doc->ImportImageFile(file, title, 0) && faxFlag == 1) doc->DoFax();
  }
  return 0;
}

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_KIV_LOADFILE, OnLoadFile)
END_MESSAGE_MAP()
