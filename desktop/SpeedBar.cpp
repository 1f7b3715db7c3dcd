/*
 * Runs a small topmost window in the top right corner of the screen whose buttons scan and then
 * pass the result on. The handlers go through scan(), which gives back the active document only
 * when the scan completed, and they stop on null. What follows works on that document, its first
 * view or its first selected stack. A scanner set through SetSpeedBarScanner runs in place of
 * DoScan.
 */
#include "SpeedBar.h"

#include <commctrl.h>

#include "AppLink.h"
#include "AppLinkIds.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"

IMPLEMENT_DYNAMIC(CSpeedBar, CWnd)

namespace {

constexpr int kButtonsWidth = 171;
constexpr int kButtonsHeight = 49;
constexpr int kTifFormat = 1004;

SpeedBarScanner& currentScanner() {
  static SpeedBarScanner scanner;
  return scanner;
}

// Acts only on a minimized main window; one that is open or merely hidden stays as it is.
void restoreMainWindow() {
  CWnd* main = KivApp()->m_pMainWnd;
  if (main && main->m_hWnd && main->IsIconic()) main->ShowWindow(SW_RESTORE);
}

// Only the first view is looked at: if it is of another class the answer is null, even when a
// later view would fit.
CKivView* firstView(CKivDoc* doc) {
  POSITION pos = doc->GetFirstViewPosition();
  CView* view = pos ? doc->GetNextView(pos) : nullptr;
  return view && view->IsKindOf(RUNTIME_CLASS(CKivView)) ? static_cast<CKivView*>(view) : nullptr;
}

}  // namespace

SpeedBarScanner SetSpeedBarScanner(SpeedBarScanner scanner) {
  // Copied before the new one replaces it, so the caller can put it back.
  SpeedBarScanner previous = currentScanner();
  currentScanner() = std::move(scanner);
  return previous;
}

CSpeedBar::CSpeedBar() = default;

CSpeedBar::~CSpeedBar() {
  // Destroyed while buttonBar and this class's handlers still exist, as messages sent during
  // destruction could not reach them later.
  if (m_hWnd) DestroyWindow();
}

BOOL CSpeedBar::Create(BOOL visible) {
  HINSTANCE module = AfxGetInstanceHandle();
  HICON icon =
      ::LoadIconA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), reinterpret_cast<LPCSTR>(RT_GROUP_ICON)),
                  MAKEINTRESOURCEA(IDR_MAINFRAME));
  const char* className = AfxRegisterWndClass(0, nullptr, nullptr, icon ? icon : ::LoadIconA(module, IDI_APPLICATION));
  CString title;
  title.LoadString(IDS_SPEEDBAR_TITLE);
  const int border = ::GetSystemMetrics(SM_CXBORDER), borderHeight = ::GetSystemMetrics(SM_CYBORDER);
  // The size is worked back from the button area. With 1-pixel borders the width is 173, and on a
  // 1920-pixel screen left becomes 1748, so the right border falls on column 1920, just outside.
  const int width = 2 * border + kButtonsWidth;
  const int height = ::GetSystemMetrics(SM_CYCAPTION) + borderHeight + kButtonsHeight;
  // The outer border lies off the screen: the bar sits right in the corner.
  const int left = ::GetSystemMetrics(SM_CXSCREEN) - width + border;
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | (visible ? WS_VISIBLE : 0);
  // With no parent or owner, the bar stays on the screen when the main window is minimized.
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, title, style, left, -borderHeight, width, height,
                  nullptr, nullptr);
}

int CSpeedBar::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Returning -1 makes the window creation fail, so Create reports FALSE when the toolbar cannot
  // be built.
  if (!buttonBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_VIEW_TOOLBAR) ||
      !buttonBar.LoadToolBar(IDR_SPEEDBAR))
    return -1;
  buttonBar.SetBarStyle(buttonBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  return 0;
}

// The base class is not called, as it would destroy the window; hidden, the bar can be shown
// again.
void CSpeedBar::OnClose() { ShowWindow(SW_HIDE); }

void CSpeedBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Size messages can arrive before OnCreate has made the toolbar, hence the handle test. The
  // extra pixel puts the toolbar's last row below the client area.
  if (type != SIZE_MINIMIZED && buttonBar.m_hWnd) buttonBar.MoveWindow(0, 0, cx, cy + 1);
}

BOOL CSpeedBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Tooltips may ask in either the ANSI or the Unicode form, so both are answered; a request
  // without a command id goes on to the base class.
  if (header && (header->code == TTN_NEEDTEXTA || header->code == TTN_NEEDTEXTW) && OnToolTipText(header, result))
    return TRUE;
  return CWnd::OnNotify(wParam, lParam, result);
}

BOOL CSpeedBar::OnToolTipText(NMHDR* header, LRESULT* result) {
  const UINT id = AfxToolTipId(header);
  if (id == 0) return FALSE;
  // The whole string is the tip: these commands have no status prompt.
  CString text;
  text.LoadString(id);
  AfxSetToolTipText(header, text);
  *result = 0;
  return TRUE;
}

UINT CSpeedBar::CommandAtCursor() const {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd) || !buttonBar.m_hWnd) return 0;
  POINT cursor;
  if (!::GetCursorPos(&cursor)) return 0;
  ::ScreenToClient(buttonBar.m_hWnd, &cursor);
  const auto index =
      static_cast<int>(::SendMessageA(buttonBar.m_hWnd, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&cursor)));
  // TB_HITTEST answers with a negative number over a separator or outside the buttons; that gives
  // 0, as a hidden bar does.
  if (index < 0 || index >= buttonBar.GetCount()) return 0;
  return buttonBar.GetItemID(index);
}

// The buttons
// -------------------------------------------------------------------

CKivDoc* CSpeedBar::scan() {
  CKivDoc* doc = KivApp()->GetActiveDoc();
  if (!doc) return nullptr;
  const SpeedBarScanner& scanner = currentScanner();
  const BOOL completed = scanner ? scanner(doc) : doc->DoScan();
  // Null covers both a missing document and a scan that did not complete, so the handlers need a
  // single test.
  return completed ? doc : nullptr;
}

void CSpeedBar::OnScanAndPrint() {
  CKivDoc* doc = scan();
  CKivView* view = doc ? firstView(doc) : nullptr;
  if (view) view->PrintSelection();
}

void CSpeedBar::OnScanAndCopy() {
  if (CKivDoc* doc = scan()) doc->DoCopyMachine();
}

void CSpeedBar::OnScanAndFax() {
  if (CKivDoc* doc = scan()) doc->DoFax();
}

void CSpeedBar::OnScanAndMail() {
  if (CKivDoc* doc = scan()) doc->DoMail();
}

void CSpeedBar::OnScanToDesktop() {
  if (scan()) restoreMainWindow();
}

void CSpeedBar::OnScanAndOcr() {
  CKivDoc* doc = scan();
  // The first selected stack is taken as the scanned one, so this relies on the scan leaving its
  // stack selected.
  CImageGroup* stack = doc ? doc->GetFirstSelected() : nullptr;
  if (!stack) return;
  CKivApp* app = KivApp();
  app->BeginProgress(0, 100, IDS_PERFORMING_OCR);
  const BOOL recognised = stack->RecognizeText(-1, nullptr);
  // Ended before the result is tested, so a failure too takes the range off the progress stack and
  // resets the cursor before the message box.
  app->EndProgress();
  if (!recognised) {
    ShowMessageBox(IDP_OCR_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  restoreMainWindow();
}

void CSpeedBar::OnScanAndLaunch() {
  // Read before the scan, so a missing program is reported before the user has scanned a page for
  // nothing.
  const CString program = KivApp()->GetProfileString("SpeedBar", "Executable", "");
  if (program.IsEmpty()) {
    ShowMessageBox(IDP_LAUNCH_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CKivDoc* doc = scan();
  CImageGroup* stack = doc ? doc->GetFirstSelected() : nullptr;
  if (!stack) return;
  CAppLink link;
  link.Init(program, kTifFormat, 1, 0, 32000, 1, 32, 0, 0, "", "");
  // The stack takes the same route as one dropped on a program link, using a link built for this
  // call alone.
  link.OnDropStack(stack);
}

BEGIN_MESSAGE_MAP(CSpeedBar, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_COMMAND(ID_SCAN_AND_PRINT, OnScanAndPrint)
ON_COMMAND(ID_SCAN_AND_COPY, OnScanAndCopy)
ON_COMMAND(ID_SCAN_AND_FAX, OnScanAndFax)
ON_COMMAND(ID_SCAN_AND_MAIL, OnScanAndMail)
ON_COMMAND(ID_SCAN_TO_DESKTOP, OnScanToDesktop)
ON_COMMAND(ID_SCAN_AND_OCR, OnScanAndOcr)
ON_COMMAND(ID_SCAN_AND_LAUNCH, OnScanAndLaunch)
END_MESSAGE_MAP()
