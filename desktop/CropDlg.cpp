#include "CropDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "CropImage.h"
#include "DocView.h"
#include "Image.h"
#include "ImageDlgIds.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"

int LargestZoom(int width, int height) { return std::min(std::min((width / 2) * 100, (height / 2) * 100), 10000); }

void FitImageView(CWnd& view, const RECT& frame, int width, int height) {
  const int bx = ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXVSCROLL);
  const int by = ::GetSystemMetrics(SM_CYBORDER) + ::GetSystemMetrics(SM_CYHSCROLL);
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  int w = frameWidth - bx;
  int h = std::max(1, static_cast<int>(static_cast<int64_t>(w) * height / std::max(1, width)));
  if (h > frameHeight - by) {
    h = frameHeight - by;
    w = std::max(1, static_cast<int>(static_cast<int64_t>(h) * width / std::max(1, height)));
  }
  view.MoveWindow(frame.left, frame.top, w + bx, h + by, TRUE);
}

CCropDlg::CCropDlg(CImageGroup* stack, CWnd* parent)
    : CDialog(IDD_CROP, parent),
      stack(stack),
      page(nullptr),
      largestZoom(100),
      current(-1),
      previous(-1),
      fullWidth(0),
      fullHeight(0),
      frame{} {
  // The selection fields' arrows.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&controls);
}

CCropDlg::~CCropDlg() = default;

int CCropDlg::pageImage() const { return page ? page->handle : -1; }

void CCropDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_ZOOM_TEXT, zoomText);
  DDX_Text(dx, IDC_FULL_IMAGE, fullImageText);
  DDX_Text(dx, IDC_SEL_HEIGHT, heightText);
  DDX_Text(dx, IDC_SEL_LEFT, leftText);
  DDX_Text(dx, IDC_SEL_TOP, topText);
  DDX_Text(dx, IDC_SEL_WIDTH, widthText);
}

BOOL CCropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  undoButton.SubclassDlgItem(IDC_UNDO, this);
  applyButton.SubclassDlgItem(IDC_APPLY, this);
  zoomOutButton.SubclassDlgItem(IDC_ZOOM_OUT, this);
  zoomInButton.SubclassDlgItem(IDC_ZOOM_IN, this);
  fitButton.SubclassDlgItem(IDC_FIT, this);
  page = stack->GetFirstPage();
  current = page ? page->EnsureLoaded() : -1;
  view.SubclassDlgItem(IDC_IMAGE_VIEW, this);
  view.GetWindowRect(&frame);
  ScreenToClient(&frame);
  view.Reset(nullptr);
  showCurrentImage();
  return TRUE;
}

void CCropDlg::showCurrentImage() {
  IMG_get_dib(current, &fullWidth, &fullHeight, nullptr);
  FitImageView(view, frame, fullWidth, fullHeight);
  view.SetImage(current);
  view.SetSelection(RECT{0, 0, fullWidth, fullHeight});
  refreshFields();
  largestZoom = LargestZoom(fullWidth, fullHeight);
  view.zoom = 100;
  updateZoomButtons();
  CString w, h;
  w.Format("%d", fullWidth);
  h.Format("%d", fullHeight);
  AfxFormatString2(fullImageText, IDS_FULL_IMAGE_SIZE, w, h);
  SendDlgItemMessage(IDC_SPIN_LEFT, UDM_SETRANGE32, 0, fullWidth);
  SendDlgItemMessage(IDC_SPIN_WIDTH, UDM_SETRANGE32, 0, fullWidth);
  SendDlgItemMessage(IDC_SPIN_TOP, UDM_SETRANGE32, 0, fullHeight);
  SendDlgItemMessage(IDC_SPIN_HEIGHT, UDM_SETRANGE32, 0, fullHeight);
  UpdateData(FALSE);
  view.Invalidate(TRUE);
  updateApplyUndo();
}

void CCropDlg::updateZoomButtons() {
  const int zoom = view.GetZoom();
  zoomInButton.EnableWindow(zoom < largestZoom);
  zoomOutButton.EnableWindow(zoom >= 101);
  fitButton.EnableWindow(zoom != 100);
  if (!CWnd::GetFocus()) {
    if (zoomInButton.IsWindowEnabled())
      zoomInButton.SetFocus();
    else if (zoomOutButton.IsWindowEnabled())
      zoomOutButton.SetFocus();
  }
  zoomText.Format("%d%%", zoom);
  SetDlgItemText(IDC_ZOOM_TEXT, zoomText);
}

void CCropDlg::updateApplyUndo() {
  RECT s;
  view.GetSelection(&s);
  const int w = s.right - s.left, h = s.bottom - s.top;
  applyButton.EnableWindow(w > 0 && h > 0 && (w < fullWidth || h < fullHeight));
  undoButton.EnableWindow(previous >= 0);
  if (!CWnd::GetFocus()) {
    if (applyButton.IsWindowEnabled())
      applyButton.SetFocus();
    else if (undoButton.IsWindowEnabled())
      undoButton.SetFocus();
  }
}

void CCropDlg::refreshFields() {
  RECT s;
  view.GetSelection(&s);
  leftText.Format("%d", static_cast<int>(s.left));
  topText.Format("%d", static_cast<int>(s.top));
  widthText.Format("%d", static_cast<int>(s.right - s.left));
  heightText.Format("%d", static_cast<int>(s.bottom - s.top));
  SetDlgItemText(IDC_SEL_LEFT, leftText);
  SetDlgItemText(IDC_SEL_TOP, topText);
  SetDlgItemText(IDC_SEL_WIDTH, widthText);
  SetDlgItemText(IDC_SEL_HEIGHT, heightText);
  updateApplyUndo();
}

void CCropDlg::OnZoomIn() {
  UpdateData(TRUE);
  const int zoom = view.GetZoom();
  view.SetZoom(zoom + 25 < largestZoom ? zoom + 25 : largestZoom);
  updateZoomButtons();
}

void CCropDlg::OnZoomOut() {
  UpdateData(TRUE);
  const int zoom = view.GetZoom();
  view.SetZoom(zoom - 25 > 100 ? zoom - 25 : 100);
  updateZoomButtons();
}

void CCropDlg::OnFit() {
  UpdateData(TRUE);
  view.SetZoom(100);
  updateZoomButtons();
}

LRESULT CCropDlg::OnSelectionChanged(WPARAM, LPARAM) {
  refreshFields();
  return 0;
}

LRESULT CCropDlg::OnDragEnded(WPARAM, LPARAM) {
  RECT s;
  view.GetSelection(&s);
  if (s.right - s.left < 8) {
    s.right = std::min<LONG>(s.left + 8, fullWidth);
    s.left = std::max<LONG>(s.right - 8, 0);
  }
  if (s.bottom - s.top < 8) {
    s.bottom = std::min<LONG>(s.top + 8, fullHeight);
    s.top = std::max<LONG>(s.bottom - 8, 0);
  }
  view.SetSelection(s);
  view.RedrawWindow();
  refreshFields();
  return 0;
}

namespace {

// A field's number; one that is not positive counts as 0.
int fieldValue(const CString& text) {
  const long value = std::strtol(text, nullptr, 10);
  return value > 0 ? static_cast<int>(std::min<long>(value, 0x7FFFFFFF)) : 0;
}

}  // namespace

void CCropDlg::OnSelect() {
  UpdateData(TRUE);
  // On a page narrower or lower than 8 pixels the lower bound wins.
  const int left = std::max(0, std::min(fieldValue(leftText), fullWidth - 8));
  const int top = std::max(0, std::min(fieldValue(topText), fullHeight - 8));
  const int w = std::min(std::max(fieldValue(widthText), 8), fullWidth - left);
  const int h = std::min(std::max(fieldValue(heightText), 8), fullHeight - top);
  view.SetSelection(RECT{left, top, left + w, top + h});
  view.RedrawWindow();
  refreshFields();
}

void CCropDlg::freeDialogImage(int& handle) {
  if (handle >= 0 && handle != pageImage()) IMG_delete_image(handle);
  handle = -1;
}

void CCropDlg::OnApply() {
  RECT s;
  view.GetSelection(&s);
  UpdateData(TRUE);
  const int cut = CropImage(current, s);
  if (cut < 0) return;
  // The view gives the shown image its rectangle back before it goes.
  view.ApplyRectangle();
  view.image = -1;
  freeDialogImage(previous);
  previous = current;
  current = cut;
  showCurrentImage();
}

void CCropDlg::OnUndo() {
  if (previous < 0) return;
  view.ApplyRectangle();
  view.image = -1;
  freeDialogImage(current);
  current = previous;
  previous = -1;
  showCurrentImage();
}

void CCropDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (current != pageImage()) {
    freeDialogImage(previous);
    view.ApplyRectangle();
    view.image = -1;
    page->ReplaceImage(current);
    current = -1;
  }
  view.ApplyRectangle();
  EndDialog(IDOK);
}

void CCropDlg::OnCancel() {
  view.ApplyRectangle();
  if (current != pageImage()) {
    freeDialogImage(previous);
    freeDialogImage(current);
  }
  view.image = -1;
  EndDialog(IDCANCEL);
}

void CCropDlg::OnHelp() { AfxGetApp()->WinHelp(1005, HELP_CONTEXT); }

BOOL CCropDlg::OnQueryNewPalette() {
  view.Invalidate(TRUE);
  view.UpdateWindow();
  return TRUE;
}

BEGIN_MESSAGE_MAP(CCropDlg, CDialog)
  ON_BN_CLICKED(IDC_ZOOM_IN, OnZoomIn)
  ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
  ON_BN_CLICKED(IDC_FIT, OnFit)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_BN_CLICKED(IDC_UNDO, OnUndo)
  ON_BN_CLICKED(IDC_SELECT, OnSelect)
  ON_BN_CLICKED(IDHELP, OnHelp)
  ON_WM_QUERYNEWPALETTE()
  ON_MESSAGE(WM_IMAGEWND_SELCHANGE, OnSelectionChanged)
  ON_MESSAGE(WM_IMAGEWND_DRAGEND, OnDragEnded)
END_MESSAGE_MAP()
