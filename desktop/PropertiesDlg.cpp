/*
 * Shows one page of a stack at a time with its facts as text, and edits the page and stack titles.
 * Before leaving a page, goTo and OnOK pull the controls into the fields and store the typed
 * title; showCurrentImage then fills the fields from the new page and pushes them out. Page titles
 * are thus changed while the dialog is still open, and OnCancel depends on the copy SaveTitles
 * took at the start.
 */
#include "PropertiesDlg.h"

#include "DocView.h"
#include "Image.h"
#include "ImageDlgIds.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "StackDlgIds.h"

namespace {

constexpr int kMaxTitle = 50;
constexpr UINT kPropertiesHelp = 1001;

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

// Depths other than 1, 4, 8 and 24 read as unknown, including the 0 that showCurrentImage starts
// from.
UINT ColourStringId(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return IDS_COLOURS_1_BIT;
    case 4:
      return IDS_COLOURS_4_BITS;
    case 8:
      return IDS_COLOURS_8_BITS;
    case 24:
      return IDS_COLOURS_24_BITS;
    default:
      return IDS_COLOURS_UNKNOWN;
  }
}

CString DimensionsText(int width, int height) {
  CString w, h, text;
  w.Format("%d", width);
  h.Format("%d", height);
  AfxFormatString2(text, IDS_DIMENSIONS, w, h);
  return text;
}

CPropertiesDlg::CPropertiesDlg(CImageGroup* stack, CWnd* parent)
    : CImagePageDlg(IDD_PROPERTIES, kPropertiesHelp, stack, parent), pageCount(0), pageNumber(1), document(nullptr) {}

// A title over 50 characters fails the exchange on the way in, and goTo and OnOK then return
// before storing anything.
void CPropertiesDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_PROP_COLOURS, coloursText);
  DDX_Text(dx, IDC_PROP_DIMENSIONS, dimensionsText);
  DDX_Text(dx, IDC_PROP_IMAGE_TITLE, imageTitle);
  DDV_MaxChars(dx, imageTitle, kMaxTitle);
  DDX_Text(dx, IDC_PROP_RESOLUTION, resolutionText);
  DDX_Text(dx, IDC_PROP_STACK_TITLE, stackTitle);
  DDV_MaxChars(dx, stackTitle, kMaxTitle);
  DDX_Text(dx, IDC_ZOOM_TEXT, zoomText);
  DDX_Text(dx, IDC_PROP_LOCATION, locationText);
  DDX_Text(dx, IDC_PROP_FOLDER, folderText);
}

BOOL CPropertiesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  pageCount = stack->GetPageCount();
  stack->SaveTitles();
  stackTitle = stack->title;
  // A single page is the stack: its title is the stack's.
  const bool several = pageCount >= 2;
  if (CWnd* edit = GetDlgItem(IDC_PROP_STACK_TITLE)) edit->ShowWindow(several ? SW_SHOW : SW_HIDE);
  if (CWnd* label = GetDlgItem(IDC_PROP_STACK_LABEL)) label->EnableWindow(several);
  firstButton.SubclassDlgItem(IDC_PROP_FIRST, this);
  prevButton.SubclassDlgItem(IDC_PROP_PREV, this);
  nextButton.SubclassDlgItem(IDC_PROP_NEXT, this);
  lastButton.SubclassDlgItem(IDC_PROP_LAST, this);
  openPage(nullptr);
  pageNumber = 1;
  updateNavigation();
  showCurrentImage();
  return TRUE;
}

CWnd* CPropertiesDlg::zoomFocusFallback() { return GetDlgItem(IDC_PROP_IMAGE_TITLE); }

void CPropertiesDlg::showCurrentImage() {
  page = stack->GetPage(pageNumber);
  // Without a page under this number the old texts stay up, and page is null, so goTo and OnOK
  // store no page title.
  if (!page) return;
  current = page->EnsureLoaded();
  int width = 0, height = 0, bits = 0, xDpi = 0, yDpi = 0;
  page->GetInfo(&width, &height, &bits, &xDpi, &yDpi);
  // A negative result skips only the view; the texts below are still filled from what GetInfo
  // gave.
  if (current >= 0) {
    int shownWidth = 0, shownHeight = 0;
    showInView(shownWidth, shownHeight);
  }
  updateZoomButtons();

  const CString image = loaded(IDS_IMAGE);
  CString group;
  // A lone page gets no number. Page 2 of 5 puts "2" and "5" into IDS_N_OF_M, and that result goes
  // with the image word into IDS_TWO_WORDS.
  if (pageCount == 1) {
    AfxFormatString1(group, IDS_SINGLE, image);
  } else {
    CString number, count, position;
    number.Format("%d", pageNumber);
    count.Format("%d", pageCount);
    AfxFormatString2(position, IDS_N_OF_M, number, count);
    AfxFormatString2(group, IDS_TWO_WORDS, image, position);
  }
  SetDlgItemText(IDC_PROP_GROUP, group);
  dimensionsText = DimensionsText(width, height);
  // Only the horizontal resolution is shown, and anything below 1 reads as unknown.
  if (xDpi >= 1) {
    CString dpi;
    dpi.Format("%d", xDpi);
    AfxFormatString1(resolutionText, IDS_DOTS_PER_INCH, dpi);
  } else {
    resolutionText = loaded(IDS_RESOLUTION_UNKNOWN);
  }
  coloursText = loaded(ColourStringId(bits));
  const CString where = loaded(page->linked ? IDS_LOCATION_FILE : IDS_LOCATION_DESKTOP);
  const CString readOnly = page->readOnly ? loaded(IDS_LOCATION_READ_ONLY) : CString();
  const CString direct = page->large ? loaded(IDS_LOCATION_DIRECT) : CString();
  // Empty parts still leave their space and line break, so the third part is on the second line
  // whether or not the page is read-only.
  locationText.Format("%s %s\n%s", static_cast<const char*>(where), static_cast<const char*>(readOnly),
                      static_cast<const char*>(direct));
  imageTitle = page->title;
  // A document set by the caller wins over the active one; with neither, the folder field is
  // empty.
  CKivDoc* doc = document ? document : KivApp() ? KivApp()->GetActiveDoc() : nullptr;
  folderText = doc ? doc->folderManager.GetFolderName(stack->folderId) : CString();
  // This overwrites the stack title box too. An edit there survives a page change because goTo has
  // already read it into stackTitle.
  UpdateData(FALSE);
  view.Invalidate(TRUE);
}

void CPropertiesDlg::updateNavigation() {
  firstButton.EnableWindow(pageNumber > 1);
  prevButton.EnableWindow(pageNumber > 1);
  nextButton.EnableWindow(pageNumber < pageCount);
  lastButton.EnableWindow(pageNumber < pageCount);
  // Disabling a button does not move the keyboard focus off it. The title box ends the list as the
  // one candidate not switched off here when the stack has a single page.
  focusFallback({&nextButton, &prevButton, GetDlgItem(IDC_PROP_IMAGE_TITLE)});
}

void CPropertiesDlg::goTo(int number) {
  if (!UpdateData(TRUE)) return;
  if (page) page->title = imageTitle;
  // Done before showCurrentImage moves the view on, while it still belongs to the page being left.
  view.ApplyRectangle();
  // Held within 1 to pageCount: 0 becomes 1, and with 5 pages 6 becomes 5.
  pageNumber = number < 1 ? 1 : number > pageCount ? pageCount : number;
  updateNavigation();
  showCurrentImage();
}

void CPropertiesDlg::OnFirst() { goTo(1); }
void CPropertiesDlg::OnPrev() { goTo(pageNumber - 1); }
void CPropertiesDlg::OnNext() { goTo(pageNumber + 1); }
void CPropertiesDlg::OnLast() { goTo(pageCount); }

void CPropertiesDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (page) page->title = imageTitle;
  // With fewer than two pages the stack title box is hidden, so the page's title serves for both.
  stack->title = pageCount < 2 && page ? page->title : stackTitle;
  view.ApplyRectangle();
  view.image = -1;
  EndDialog(IDOK);
}

// The controls are not read here, so a title that is too long cannot keep the user from
// cancelling.
void CPropertiesDlg::OnCancel() {
  stack->RestoreTitles();
  view.ApplyRectangle();
  view.image = -1;
  EndDialog(IDCANCEL);
}

BEGIN_MESSAGE_MAP(CPropertiesDlg, CImagePageDlg)
  ON_BN_CLICKED(IDC_PROP_FIRST, OnFirst)
  ON_BN_CLICKED(IDC_PROP_PREV, OnPrev)
  ON_BN_CLICKED(IDC_PROP_NEXT, OnNext)
  ON_BN_CLICKED(IDC_PROP_LAST, OnLast)
END_MESSAGE_MAP()
