/*
 * Lets the user mark a rectangle on the current page by dragging or typing, and cuts the page down
 * to it. The view holds the selection: drags arrive through OnSelectionChanged and OnDragEnded,
 * typed numbers through OnSelect, and refreshFields copies the view's rectangle back to the fields
 * and updates the buttons. OnApply gives that rectangle to CropImage and the resulting image to
 * replaceCurrent.
 */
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

CCropDlg::CCropDlg(CImageGroup* stack, CWnd* parent)
    : CImagePageDlg(IDD_CROP, 1005, stack, parent), fullWidth(0), fullHeight(0) {
  // The selection fields' arrows.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&controls);
}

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
  // Both buttons are bound before the page is shown, since showCurrentImage reaches
  // updateApplyUndo, which enables or greys them.
  undoButton.SubclassDlgItem(IDC_UNDO, this);
  applyButton.SubclassDlgItem(IDC_APPLY, this);
  openPage(nullptr);
  showCurrentImage();
  return TRUE;
}

void CCropDlg::showCurrentImage() {
  // Comes first: the selection, the size text and the arrow ranges below all use the two sizes it
  // fills in.
  showInView(fullWidth, fullHeight);
  view.SetSelection(RECT{0, 0, fullWidth, fullHeight});
  refreshFields();
  updateZoomButtons();
  CString w, h;
  w.Format("%d", fullWidth);
  h.Format("%d", fullHeight);
  AfxFormatString2(fullImageText, IDS_FULL_IMAGE_SIZE, w, h);
  // The arrows may run up to the full size; OnSelect later cuts the numbers down to what fits
  // together.
  SendDlgItemMessage(IDC_SPIN_LEFT, UDM_SETRANGE32, 0, fullWidth);
  SendDlgItemMessage(IDC_SPIN_WIDTH, UDM_SETRANGE32, 0, fullWidth);
  SendDlgItemMessage(IDC_SPIN_TOP, UDM_SETRANGE32, 0, fullHeight);
  SendDlgItemMessage(IDC_SPIN_HEIGHT, UDM_SETRANGE32, 0, fullHeight);
  UpdateData(FALSE);
  view.Invalidate(TRUE);
  updateApplyUndo();
}

void CCropDlg::updateApplyUndo() {
  RECT s;
  view.GetSelection(&s);
  const int w = s.right - s.left, h = s.bottom - s.top;
  // Marking the whole page would cut nothing, so Apply needs at least one side shorter: on a 640 x
  // 480 page, 640 x 479 is enough.
  applyButton.EnableWindow(w > 0 && h > 0 && (w < fullWidth || h < fullHeight));
  undoButton.EnableWindow(previous >= 0);
  focusFallback({&applyButton, &undoButton});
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

LRESULT CCropDlg::OnSelectionChanged(WPARAM, LPARAM) {
  refreshFields();
  return 0;
}

LRESULT CCropDlg::OnDragEnded(WPARAM, LPARAM) {
  RECT s;
  view.GetSelection(&s);
  // Widens a tiny selection to 8 pixels, to the right first and, at the page's edge, to the left.
  // On a page 100 wide, 97 to 99 gets right = 100 and then left = 92.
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
  // strtol stops at the first character that is no digit: "12px" gives 12, an empty field 0.
  const long value = std::strtol(text, nullptr, 10);
  return value > 0 ? static_cast<int>(std::min<long>(value, 0x7FFFFFFF)) : 0;
}

}  // namespace

void CCropDlg::OnSelect() {
  UpdateData(TRUE);
  // On a page narrower or lower than 8 pixels the lower bound wins.
  const int left = std::max(0, std::min(fieldValue(leftText), fullWidth - 8));
  const int top = std::max(0, std::min(fieldValue(topText), fullHeight - 8));
  // left is settled before the width. On a page 100 wide, a typed left of 95 becomes 92, and a
  // typed width of 50 is then cut to 8.
  const int w = std::min(std::max(fieldValue(widthText), 8), fullWidth - left);
  const int h = std::min(std::max(fieldValue(heightText), 8), fullHeight - top);
  view.SetSelection(RECT{left, top, left + w, top + h});
  view.RedrawWindow();
  refreshFields();
}

void CCropDlg::OnApply() {
  RECT s;
  // The cut follows the rectangle marked in the view, not the field texts read below.
  view.GetSelection(&s);
  UpdateData(TRUE);
  const int cut = CropImage(current, s);
  // 0 is a valid image number; a negative one means the cut failed, and the page stays as it was.
  if (cut >= 0) replaceCurrent(cut);
}

BEGIN_MESSAGE_MAP(CCropDlg, CImagePageDlg)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_BN_CLICKED(IDC_SELECT, OnSelect)
  ON_MESSAGE(WM_IMAGEWND_SELCHANGE, OnSelectionChanged)
  ON_MESSAGE(WM_IMAGEWND_DRAGEND, OnDragEnded)
END_MESSAGE_MAP()
