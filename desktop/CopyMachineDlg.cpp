/*
 * Collects the number of copies, image size, brightness and contrast for a print run and hands
 * them to the document's first view. OnInitDialog clamps the starting values, binds the child
 * controls and fills the texts. After that OnHScroll changes the three bar values, while the
 * copies count comes from its edit field through UpdateData. The bar values live in the int
 * members: a scroll recomputes the member first, then sets the bar from it. The dialog stays open
 * after a copy, so several runs can follow each other.
 */
#include "CopyMachineDlg.h"

#include <algorithm>
#include <vector>

#include "DataExchange.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "OutputDlgIds.h"

namespace {

// Per cent, as sizeText shows it; the constructor starts at 100.
constexpr int kSizeMin = 25, kSizeMax = 500;
// Shared by brightness and contrast; 0 is the neutral start set by the constructor.
constexpr int kLevelMin = -127, kLevelMax = 128;

// Guards the scroll handler against re-entry (a message box of the
// validation, say, while a bar is being dragged).
bool inScrollHandler = false;

int clampTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// A bar's value after a scroll code: lines of 1, pages of page, the ends.
int scrolled(UINT code, int thumb, int value, int page, int low, int high) {
  // thumb counts for the two thumb codes only; the other codes work from the old value.
  switch (code) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value -= page; break;
    case SB_PAGERIGHT: value += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = thumb; break;
    case SB_LEFT: value = low; break;
    case SB_RIGHT: value = high; break;
    default: break;
  }
  // A page right of 25 from 490 gives 515, which comes back as 500. Codes without a case, such as
  // SB_ENDSCROLL, return the value unchanged.
  return clampTo(value, low, high);
}

// The button pictures are drawn on a magenta key: it becomes the dialog's
// background, so the round button sits on the dialog.
HBITMAP onBackground(HBITMAP picture, COLORREF background) {
  BITMAP info = {};
  // A null or unreadable handle goes back untouched, so the result can be used like the argument.
  if (!picture || !::GetObjectA(picture, sizeof info, &info)) return picture;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  format.bmiHeader.biHeight = info.bmHeight;
  // At 32 bits a pixel the rows need no padding, so width times height entries hold the whole
  // picture.
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  std::vector<RGBQUAD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  HDC screen = ::GetDC(nullptr);
  if (::GetDIBits(screen, picture, 0, info.bmHeight, pixels.data(), &format, DIB_RGB_COLORS)) {
    // Only exact magenta is replaced; blended edge pixels keep their colour. RGBQUAD stores blue
    // first, hence the order of the three values.
    for (RGBQUAD& p : pixels)
      if (p.rgbRed == 255 && p.rgbGreen == 0 && p.rgbBlue == 255)
        p = RGBQUAD{GetBValue(background), GetGValue(background), GetRValue(background), 0};
    ::SetDIBits(screen, picture, 0, info.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
  }
  ::ReleaseDC(nullptr, screen);
  return picture;
}

}  // namespace

CCopyMachineDlg::CCopyMachineDlg(CKivDoc* doc, CWnd* parent)
    : CDialog(IDD_COPY_MACHINE, parent),
      copies(1),
      size(100),
      brightness(0),
      contrast(0),
      document(doc) {
  m_nIDHelp = 1007;
}

void CCopyMachineDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_COPIES, copies);
  // Must directly follow the exchange of copies, because the check applies to the control
  // exchanged last.
  DDV_MinMaxInt(dx, copies, 1, 99);
  DDX_Text(dx, IDC_COPY_PRINTER, printerText);
  DDX_Text(dx, IDC_COPY_SIZE_TEXT, sizeText);
}

BOOL CCopyMachineDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  sizeBar.SubclassDlgItem(IDC_COPY_SIZE, this);
  brightnessBar.SubclassDlgItem(IDC_COPY_BRIGHTNESS, this);
  contrastBar.SubclassDlgItem(IDC_COPY_CONTRAST, this);
  copiesSpin.SubclassDlgItem(IDC_COPIES_SPIN, this);
  copiesSpin.SetRange32(1, 99);
  if (pressButton.SubclassDlgItem(IDC_COPY_PRESS, this)) {
    CKivApp* app = KivApp();
    static const char* const names[4] = {"PRESSLYNU", "PRESSLYND", "PRESSLYNF", "PRESSLYNX"};
    CBitmap* targets[4] = {&pressButton.m_bitmap, &pressButton.m_bitmapSel, &pressButton.m_bitmapFocus,
                           &pressButton.m_bitmapDisabled};
    // names and targets run in parallel, so their order must match. A picture that can't be loaded
    // leaves its slot empty. The key colour becomes the program's dialog colour if it has a dialog
    // brush, else the system's button face.
    for (int i = 0; i < 4; ++i)
      if (HBITMAP bitmap = app->LoadBitmapResource(names[i], nullptr))
        targets[i]->Attach(onBackground(
            bitmap, app->GetDialogBrush() ? app->GetDialogBkColor() : ::GetSysColor(COLOR_BTNFACE)));
  }
  RefreshPrinterText();
  // The members are public and may be set before the dialog opens; clamping them first keeps
  // member and bar equal.
  size = clampTo(size, kSizeMin, kSizeMax);
  sizeBar.SetScrollRange(kSizeMin, kSizeMax, FALSE);
  sizeBar.SetScrollPos(size);
  brightness = clampTo(brightness, kLevelMin, kLevelMax);
  contrast = clampTo(contrast, kLevelMin, kLevelMax);
  brightnessBar.SetScrollRange(kLevelMin, kLevelMax, FALSE);
  brightnessBar.SetScrollPos(brightness);
  contrastBar.SetScrollRange(kLevelMin, kLevelMax, FALSE);
  contrastBar.SetScrollPos(contrast);
  // Cancel until a copy was made; then Close, which keeps the settings.
  ::ShowWindow(::GetDlgItem(m_hWnd, IDOK), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_SHOW);
  // Formatted before UpdateData(FALSE), which copies it to the control.
  sizeText.Format("%d%%", size);
  UpdateData(FALSE);
  return TRUE;
}

void CCopyMachineDlg::RefreshPrinterText() {
  CString device, port;
  // Emptied first, so that without a default printer the line is blank instead of naming the
  // previous one.
  printerText.Empty();
  if (AfxGetApp()->GetPrinterNames(device, port)) AfxFormatString2(printerText, IDS_PRINTER_ON_PORT, device, port);
  if (m_hWnd) ::SetDlgItemTextA(m_hWnd, IDC_COPY_PRINTER, printerText);
}

void CCopyMachineDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // bar is null when the message comes from a window's own scroll bar instead of a control.
  if (!inScrollHandler && bar) {
    inScrollHandler = true;
    // Fetches a copies count typed meanwhile; otherwise the UpdateData(FALSE) below would
    // overwrite it with the old one. If the check fails, no bar moves.
    if (UpdateData(TRUE)) {
      // Positions may be negative: the thumb's position comes sign-extended.
      const int thumb = static_cast<int>(position);
      if (bar->m_hWnd == sizeBar.m_hWnd) {
        size = scrolled(code, thumb, size, 25, kSizeMin, kSizeMax);
        sizeBar.SetScrollPos(size);
        sizeText.Format("%d%%", size);
      } else if (bar->m_hWnd == brightnessBar.m_hWnd) {
        brightness = scrolled(code, thumb, brightness, 10, kLevelMin, kLevelMax);
        brightnessBar.SetScrollPos(brightness);
      } else if (bar->m_hWnd == contrastBar.m_hWnd) {
        contrast = scrolled(code, thumb, contrast, 10, kLevelMin, kLevelMax);
        contrastBar.SetScrollPos(contrast);
      }
      UpdateData(FALSE);
    }
    inScrollHandler = false;
  }
  Default();
}

void CCopyMachineDlg::OnSetup() {
  UpdateData(TRUE);
  AfxGetApp()->OnFilePrintSetup();
  // The setup may have chosen another printer, so the names are read again.
  RefreshPrinterText();
}

void CCopyMachineDlg::OnCopy() {
  // A copies count outside 1 to 99 ends the command here, before anything is printed.
  if (!UpdateData(TRUE)) return;
  // document may be null; pos is then null too and no view is asked.
  POSITION pos = document ? document->GetFirstViewPosition() : nullptr;
  if (auto* view = pos ? static_cast<CKivView*>(document->GetNextView(pos)) : nullptr)
    view->PrintCopies(copies, size, brightness, contrast);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDOK), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
  UpdateWindow();
}

void CCopyMachineDlg::OnHelp() { AfxGetApp()->WinHelp(1007, HELP_CONTEXT); }

BEGIN_MESSAGE_MAP(CCopyMachineDlg, CDialog)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(IDC_COPY_SETUP, OnSetup)
  ON_BN_CLICKED(IDC_COPY_PRESS, OnCopy)
  ON_BN_CLICKED(ID_HELP_BUTTON, OnHelp)
END_MESSAGE_MAP()
