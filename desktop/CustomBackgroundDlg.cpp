/*
 * Saves the first page of a stack as the desktop's background bitmap, or deletes that bitmap and
 * returns to the built-in picture. Both commands swap the picture through replaceBackground, which
 * also has the main frame fitted to it, and then close the dialog. Whether the bitmap file exists
 * decides if restoring is offered.
 */
#include "CustomBackgroundDlg.h"

#include "Image.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivIds.h"
#include "MainFrame.h"
#include "PropertiesDlg.h"
#include "StackDlgIds.h"
#include "WaitCursor.h"

namespace {

constexpr UINT kBackgroundHelp = 1008;
constexpr int kBmpFormat = 1;
constexpr int kFitWorkArea = 666;

// The main frame sized to the new picture and repainted.
void fitFrame() {
  CWnd* main = KivApp()->m_pMainWnd;
  // The class check makes the cast valid; without a main frame nothing is fitted.
  if (main && main->IsKindOf(RUNTIME_CLASS(CMainFrame))) static_cast<CMainFrame*>(main)->FitToBackground(nullptr);
}

void replaceBackground(HBITMAP picture) {
  CKivApp* app = KivApp();
  // The old bitmap must go before Attach, because the object holds one handle at a time. With a
  // null picture the background stays empty, but the frame is still fitted.
  app->background.DeleteObject();
  if (picture) app->background.Attach(picture);
  fitFrame();
}

}  // namespace

// Joined without a separator, so programFolder has to end with one.
CString CustomBackgroundPath() { return KivApp()->programFolder + "CustBack.bmp"; }

CCustomBackgroundDlg::CCustomBackgroundDlg(CImageGroup* stack, CWnd* parent)
    : CDialog(IDD_CUSTOM_BACKGROUND, parent), stack(stack) {}

void CCustomBackgroundDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_BACK_COLOURS, coloursText);
  DDX_Text(dx, IDC_BACK_DIMENSIONS, dimensionsText);
  DDX_Text(dx, IDC_BACK_TITLE, imageTitle);
}

BOOL CCustomBackgroundDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  restoreButton.SubclassDlgItem(IDC_RESTORE_BACKGROUND, this);
  setButton.SubclassDlgItem(IDC_SET_BACKGROUND, this);
  // A missing stack and a stack without pages are treated alike: the texts stay blank and Set is
  // greyed.
  CImage* page = stack ? stack->GetFirstPage() : nullptr;
  if (page) {
    int width = 0, height = 0, bits = 0, xDpi = 0, yDpi = 0;
    page->GetInfo(&width, &height, &bits, &xDpi, &yDpi);
    imageTitle = page->title;
    dimensionsText = DimensionsText(width, height);
    coloursText.LoadString(ColourStringId(bits));
  } else {
    setButton.EnableWindow(FALSE);
  }
  if (::GetFileAttributesA(CustomBackgroundPath()) == INVALID_FILE_ATTRIBUTES) restoreButton.EnableWindow(FALSE);
  UpdateData(FALSE);
  return TRUE;
}

void CCustomBackgroundDlg::OnSetBackground() {
  if (!stack) return;
  CWaitCursor wait;
  CKivApp* app = KivApp();
  const CString target = CustomBackgroundPath();
  // Written beside the old picture first: a failed save keeps the old one.
  char temporary[MAX_PATH] = "";
  BOOL ok = CFile::MakeTemporaryBeside(target, "cbk", temporary);
  // -9 is reported when no temporary file could be made; a failed save reports the stack's
  // lastError instead.
  int error = ok ? 0 : -9;
  app->BeginProgress(0, 100, IDS_SAVING_IMAGE);
  if (ok) {
    ok = stack->SaveToFile(temporary, kBmpFormat, kFitWorkArea);
    if (!ok) error = stack->lastError;
  }
  // Reached after a failed save too, so the progress display is closed before an error is shown.
  app->EndProgress();
  // On the disk before it takes the old picture's place.
  if (ok && !CFile::ReplaceFlushed(temporary, target)) {
    ok = FALSE;
    error = 0;
  }
  if (!ok) {
    // An empty name means there is no temporary file to remove.
    if (temporary[0]) ::DeleteFileA(temporary);
    ShowSaveError(error);
    EndDialog(0);
    return;
  }
  // Loaded back from the saved file, so the desktop shows the picture as it was stored, not the
  // page in memory.
  replaceBackground(app->LoadBitmapFile(target));
  EndDialog(0);
}

void CCustomBackgroundDlg::OnRestoreBackground() {
  CWaitCursor wait;
  CKivApp* app = KivApp();
  app->background.DeleteObject();
  ::DeleteFileA(CustomBackgroundPath());
  // Comes from the program's resources, so it doesn't depend on the file just deleted.
  replaceBackground(app->LoadBitmapResource("BACK", nullptr));
  EndDialog(0);
}

void CCustomBackgroundDlg::OnHelp() { AfxGetApp()->WinHelp(kBackgroundHelp, HELP_CONTEXT); }

BEGIN_MESSAGE_MAP(CCustomBackgroundDlg, CDialog)
  ON_BN_CLICKED(IDC_SET_BACKGROUND, OnSetBackground)
  ON_BN_CLICKED(IDC_RESTORE_BACKGROUND, OnRestoreBackground)
  ON_BN_CLICKED(IDC_BACK_HELP, OnHelp)
END_MESSAGE_MAP()
