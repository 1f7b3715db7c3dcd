/*
 * Lets a dialog try out changes on an image while the page keeps its own until OK. openPage takes
 * the page's handle as current, replaceCurrent moves current to previous for one step of Undo, and
 * the derived class shows the result through showCurrentImage. OnOK hands current to the page, and
 * OnCancel deletes what the dialog made. The page's own handle is never deleted here. The view
 * must give up an image, with its rectangle restored, before that image is deleted or handed over.
 */
#include "ImagePageDlg.h"

#include <algorithm>
#include <cstdint>

#include "Image.h"
#include "ImageDlgIds.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"

// The halves are whole numbers: 151 by 81 pixels gives the smaller of 7500 and 4000, so 4000.
int LargestZoom(int width, int height) { return std::min(std::min((width / 2) * 100, (height / 2) * 100), 10000); }

// Fits the width first and falls back to the height. With a frame of 400 by 300 and 18 pixels for
// border and bar, a page of 1000 by 2000 would need 382 by 764; 764 exceeds 282, so it becomes 141
// by 282. The lower bounds of 1 cover empty images and very thin ones.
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

CImagePageDlg::CImagePageDlg(UINT templateId, UINT helpContext, CImageGroup* stack, CWnd* parent)
    : CDialog(templateId, parent),
      stack(stack),
      page(nullptr),
      largestZoom(100),
      current(-1),
      previous(-1),
      frame{},
      helpContext(helpContext) {}

int CImagePageDlg::pageImage() const { return page ? page->handle : -1; }

void CImagePageDlg::openPage(COverlayWnd* overlay) {
  zoomOutButton.SubclassDlgItem(IDC_ZOOM_OUT, this);
  zoomInButton.SubclassDlgItem(IDC_ZOOM_IN, this);
  fitButton.SubclassDlgItem(IDC_FIT, this);
  page = stack->GetFirstPage();
  current = page ? page->EnsureLoaded() : -1;
  view.SubclassDlgItem(IDC_IMAGE_VIEW, this);
  // Taken before the first fit moves the view, since each later fit starts from this full area.
  view.GetWindowRect(&frame);
  ScreenToClient(&frame);
  view.Reset(overlay);
}

void CImagePageDlg::showInView(int& width, int& height) {
  int32_t w = 0, h = 0;
  IMG_get_dib(current, &w, &h, nullptr);
  width = w;
  height = h;
  FitImageView(view, frame, w, h);
  // SetImage restores the rectangle of the image shown before, so that one must still exist or
  // view.image must be -1.
  view.SetImage(current);
  largestZoom = LargestZoom(w, h);
  view.zoom = 100;
}

void CImagePageDlg::updateZoomButtons() {
  const int zoom = view.GetZoom();
  zoomInButton.EnableWindow(zoom < largestZoom);
  zoomOutButton.EnableWindow(zoom >= 101);
  fitButton.EnableWindow(zoom != 100);
  // Disabling the button that was just clicked can leave the dialog without a focus, and the
  // keyboard without a target.
  focusFallback({&zoomInButton, &zoomOutButton, zoomFocusFallback()});
  zoomText.Format("%d%%", zoom);
  SetDlgItemText(IDC_ZOOM_TEXT, zoomText);
}

void CImagePageDlg::focusFallback(std::initializer_list<CWnd*> controls) {
  if (CWnd::GetFocus()) return;
  for (CWnd* control : controls) {
    if (control && control->IsWindowEnabled()) {
      control->SetFocus();
      return;
    }
  }
}

void CImagePageDlg::OnZoomIn() {
  UpdateData(TRUE);
  const int zoom = view.GetZoom();
  // The last step is cut to the limit: 190 with a largest zoom of 200 goes to 200. Zooming out
  // stops at 100 in the same way.
  view.SetZoom(zoom + 25 < largestZoom ? zoom + 25 : largestZoom);
  updateZoomButtons();
}

void CImagePageDlg::OnZoomOut() {
  UpdateData(TRUE);
  const int zoom = view.GetZoom();
  view.SetZoom(zoom - 25 > 100 ? zoom - 25 : 100);
  updateZoomButtons();
}

void CImagePageDlg::OnFit() {
  UpdateData(TRUE);
  view.SetZoom(100);
  updateZoomButtons();
}

// Forgets the handle in any case, but deletes the image only when it is not the page's own.
void CImagePageDlg::freeDialogImage(int& handle) {
  if (handle >= 0 && handle != pageImage()) IMG_delete_image(handle);
  handle = -1;
}

// With page image 5, the changes 6 and 7 first give previous 5 and current 6, then previous 6 and
// current 7. Image 5 is let go without being deleted, as it is the page's.
void CImagePageDlg::replaceCurrent(int image) {
  freeDialogImage(previous);
  previous = current;
  current = image;
  showCurrentImage();
}

void CImagePageDlg::OnUndo() {
  if (previous < 0) return;
  // The view gives the shown image its rectangle back before that image goes.
  view.ApplyRectangle();
  // Otherwise showing the previous image would set the rectangle of one already deleted.
  view.image = -1;
  freeDialogImage(current);
  current = previous;
  previous = -1;
  showCurrentImage();
}

void CImagePageDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // When current is the page's own image, nothing was changed or the change was undone, and
  // previous is already -1.
  if (current != pageImage()) {
    freeDialogImage(previous);
    view.ApplyRectangle();
    view.image = -1;
    page->ReplaceImage(current);
    // The image was handed to the page, so the dialog must not delete it.
    current = -1;
  }
  view.ApplyRectangle();
  EndDialog(IDOK);
}

void CImagePageDlg::OnCancel() {
  // Done first, while the shown image still exists.
  view.ApplyRectangle();
  if (current != pageImage()) {
    freeDialogImage(previous);
    freeDialogImage(current);
  }
  view.image = -1;
  EndDialog(IDCANCEL);
}

void CImagePageDlg::OnHelp() { AfxGetApp()->WinHelp(helpContext, HELP_CONTEXT); }

BOOL CImagePageDlg::OnQueryNewPalette() {
  // Repainting makes the view realize its image's palette again.
  view.Invalidate(TRUE);
  view.UpdateWindow();
  return TRUE;
}

BEGIN_MESSAGE_MAP(CImagePageDlg, CDialog)
  ON_BN_CLICKED(IDC_ZOOM_IN, OnZoomIn)
  ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
  ON_BN_CLICKED(IDC_FIT, OnFit)
  ON_BN_CLICKED(IDC_UNDO, OnUndo)
  ON_BN_CLICKED(IDHELP, OnHelp)
  ON_WM_QUERYNEWPALETTE()
END_MESSAGE_MAP()
