/*
 * Lets the user choose a turn angle and a cleaning level, runs the image operations on the current
 * page and hands the result to the base dialog. Typing reaches the ruler through OnAngleChanged,
 * the ruler reaches the text through OnRulerAngle, and OnSuggest sets both. Setting the text also
 * raises the change notification, so writingAngle is true while the program writes it. OnApply and
 * OnAuto open the progress display and rely on enhance to close it on every path.
 */
#include "FaxEnhanceDlg.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "FaxImageOps.h"
#include "Image.h"
#include "ImageDlgIds.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"

char DecimalSeparator() {
  char separator[2] = "";
  ::GetProfileStringA("Intl", "sDecimal", ".", separator, sizeof separator);
  // An entry that is present but empty leaves the buffer empty, as the default only serves a
  // missing one.
  return separator[0] ? separator[0] : '.';
}

CString FormatAngle(double degrees) {
  CString text;
  text.Format("%.4f", degrees);
  std::string s(text);
  const size_t dot = s.find('.');
  // 2.5 is formatted as 2.5000 and becomes 2,5000 where the comma is the separator.
  if (dot != std::string::npos) s[dot] = DecimalSeparator();
  return CString(s.c_str());
}

// Text that starts with no number gives 0, and anything after the number is ignored. With a comma
// as separator, 365,5 is read as 365.5 and reduced to 5.5; the sign is kept, so -725 gives -5.
double ParseAngle(const char* text) {
  std::string s(text ? text : "");
  const size_t separator = s.find(DecimalSeparator());
  if (separator != std::string::npos) s[separator] = '.';
  const double value = std::strtod(s.c_str(), nullptr);
  // Huge values and NaN stay out of range rather than looping or reaching the turn.
  if (!std::isfinite(value)) return value;
  const double reduced = std::fmod(value, 360.0);
  // -360 reduces to minus zero, which would be shown as -0.0000; this makes it plain zero.
  return reduced == 0.0 ? 0.0 : reduced;
}

CFaxEnhanceDlg::CFaxEnhanceDlg(CImageGroup* stack, CWnd* parent)
    : CImagePageDlg(IDD_FAX_ENHANCE, 1002, stack, parent), angle(0.0), level(0) {}

void CFaxEnhanceDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_ZOOM_TEXT, zoomText);
  if (dx->m_bSaveAndValidate) {
    DDX_Text(dx, IDC_SKEW_ANGLE, angleText);
  } else {
    // CDialog::OnInitDialog already comes through here, before the ruler window is created, so
    // OnAngleChanged must not act on this write.
    writingAngle = true;
    DDX_Text(dx, IDC_SKEW_ANGLE, angleText);
    writingAngle = false;
  }
}

BOOL CFaxEnhanceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  undoButton.SubclassDlgItem(IDC_UNDO, this);
  applyButton.SubclassDlgItem(IDC_APPLY, this);
  angleEdit.SubclassDlgItem(IDC_SKEW_ANGLE, this);
  cleaningBar.SubclassDlgItem(IDC_CLEANING, this);
  openPage(&ruler);
  RECT area = frame;
  area.left -= 7;
  area.right += 7;
  ruler.Create(this, area, IDC_RULER);
  ruler.SetImageView(&view);
  ruler.angleChanged = [this](double degrees) { OnRulerAngle(degrees); };
  showCurrentImage();
  return TRUE;
}

void CFaxEnhanceDlg::showCurrentImage() {
  int w = 0, h = 0;
  showInView(w, h);
  ruler.SetWindowPos(&view, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  updateZoomButtons();
  // The page now shown starts with no turn and no cleaning, so settings made for another page do
  // not carry over.
  angle = 0.0;
  writeAngleText();
  ruler.SetAngle(0.0);
  cleaningBar.SetScrollRange(0, 20, FALSE);
  cleaningBar.SetScrollPos(0, TRUE);
  level = 0;
  writingAngle = true;
  UpdateData(FALSE);
  writingAngle = false;
  view.Invalidate(TRUE);
  ruler.Invalidate(FALSE);
  updateApplyUndo();
}

void CFaxEnhanceDlg::writeAngleText() {
  angleText = FormatAngle(angle);
  writingAngle = true;
  SetDlgItemText(IDC_SKEW_ANGLE, angleText);
  writingAngle = false;
}

void CFaxEnhanceDlg::updateApplyUndo() {
  // A NaN angle also counts as unequal to 0, so the button stays enabled and OnApply can report
  // the range.
  applyButton.EnableWindow(level >= 1 || angle != 0.0);
  undoButton.EnableWindow(previous >= 0);
  focusFallback({&applyButton, &undoButton, &cleaningBar});
}

void CFaxEnhanceDlg::OnAngleChanged() {
  if (writingAngle) return;
  CString typed;
  GetDlgItemText(IDC_SKEW_ANGLE, typed);
  angle = ParseAngle(typed);
  ruler.SetAngle(angle);
  updateApplyUndo();
}

void CFaxEnhanceDlg::OnRulerAngle(double degrees) {
  // Fetches the other fields first, so that writing them all back below does not undo what the
  // user entered.
  UpdateData(TRUE);
  angle = degrees;
  angleText = FormatAngle(angle);
  UpdateData(FALSE);
  updateApplyUndo();
}

void CFaxEnhanceDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  if (bar && bar->m_hWnd == cleaningBar.m_hWnd) {
    int next = level;
    switch (code) {
      case SB_LINELEFT: next -= 1; break;
      case SB_LINERIGHT: next += 1; break;
      case SB_PAGELEFT: next -= 5; break;
      case SB_PAGERIGHT: next += 5; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: next = static_cast<int>(position); break;
      case SB_LEFT: next = 0; break;
      case SB_RIGHT: next = 20; break;
      default: break;
    }
    // Paging right from 18 asks for 23 and stops at 20.
    level = next < 0 ? 0 : next > 20 ? 20 : next;
    cleaningBar.SetScrollPos(level, TRUE);
    updateApplyUndo();
  }
  Default();
}

void CFaxEnhanceDlg::OnApply() {
  UpdateData(TRUE);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. A typed
  // 355 is not taken as -5 and is refused as well.
  if (!(angle >= -5.0 && angle <= 5.0)) {
    const char separator[2] = {DecimalSeparator(), '\0'};
    CString text;
    AfxFormatString1(text, IDP_SKEW_RANGE, separator);
    ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  KivApp()->BeginProgress(0, 100, 0);
  enhance(0, 50);
}

void CFaxEnhanceDlg::OnAuto() {
  UpdateData(TRUE);
  CKivApp* app = KivApp();
  app->BeginProgress(0, 100, 0);
  // Detection takes the first 20 percent, turning runs to 60 and cleaning fills the rest.
  app->PushProgressRange(0, 100, 0, 20);
  angle = DetectSkew(current);
  app->PopProgressRange();
  if (angle == 0.0) app->SetProgress(level >= 1 ? 60 : 100);
  enhance(20, 60);
}

// Without a turn and with level 0 no image is made and the current one stays. The current image is
// replaced only after every requested step has succeeded.
void CFaxEnhanceDlg::enhance(int start, int middle) {
  CKivApp* app = KivApp();
  int turned = -1;
  if (angle != 0.0) {
    app->PushProgressRange(0, 100, start, level >= 1 ? middle : 100);
    turned = Deskew(current, angle);
    app->PopProgressRange();
    if (turned < 0) {
      app->EndProgress();
      ShowMessageBox(IDP_APPLY_FAILED, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  int result = turned;
  if (level >= 1) {
    app->PushProgressRange(0, 100, turned >= 0 ? middle : start, 100);
    // Level 1 gives threshold 19, the mildest cleaning, and level 20 gives 0, where a single white
    // neighbour turns a pixel white.
    result = CleanImage(turned >= 0 ? turned : current, 20 - level);
    app->PopProgressRange();
    // The turned page is only a stage on the way here, so it is deleted whether or not cleaning
    // worked.
    if (turned >= 0) IMG_delete_image(turned);
    if (result < 0) {
      app->EndProgress();
      ShowMessageBox(IDP_APPLY_FAILED, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  app->EndProgress();
  if (result >= 0) replaceCurrent(result);
}

// Fills in the detected angle and leaves the image alone; turning waits for Apply.
void CFaxEnhanceDlg::OnSuggest() {
  UpdateData(TRUE);
  CKivApp* app = KivApp();
  app->BeginProgress(0, 100, 0);
  angle = DetectSkew(current);
  app->EndProgress();
  writeAngleText();
  ruler.SetAngle(angle);
  writingAngle = true;
  UpdateData(FALSE);
  writingAngle = false;
  updateApplyUndo();
}

BEGIN_MESSAGE_MAP(CFaxEnhanceDlg, CImagePageDlg)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_BN_CLICKED(IDC_AUTO, OnAuto)
  ON_BN_CLICKED(IDC_SUGGEST, OnSuggest)
  ON_EN_CHANGE(IDC_SKEW_ANGLE, OnAngleChanged)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()
