/*
 * Runs the modal dialog that shows the current job's size, resolution and tone settings and lets
 * its title be edited. OnInitDialog fills the controls and disables the scanner dialog; OnOK and
 * OnCancel enable it again before closing. The tone values and the thumbnail are painted in
 * OnPaint, at places taken from controls of the dialog. The edited title stays in the dialog's own
 * buffer for GetTitle; nothing here writes it into the job.
 */
#include "JobTitleDlg.h"

#include <cstdio>
#include <cstring>

#include "JobThumbnail.h"
#include "JobWindowOwner.h"
#include "LibraryUtils.h"

namespace {

enum : int { ROW_BRIGHTNESS = 0, ROW_CONTRAST = 4, ROW_SHADOW = 8, ROW_HIGHLIGHT = 12 };
const COLORREF channelColours[CHANNEL_COUNT] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};

}  // namespace

BEGIN_MESSAGE_MAP(CJobTitleDlg, CSkinDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CJobTitleDlg::CJobTitleDlg(CWnd* parent, JobWindowOwner& owner_, CJobFile& job_)
    : CSkinDialog(IDD_JOB_TITLE, parent), owner(owner_), job(job_), title(), thumbnailRect() {
  // A longer job title is cut to 48 characters, which with the terminating zero fill title
  // exactly. After a cancel GetTitle still returns this text.
  std::snprintf(title, sizeof title, "%.48s", job.GetTitle());
}

BOOL CJobTitleDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  SetDlgItemText(IDC_JOB_TITLE_EDIT, title);
  ::SendDlgItemMessageA(m_hWnd, IDC_JOB_TITLE_EDIT, EM_LIMITTEXT, JOB_TITLE_LENGTH, 0);

  float width = 0, height = 0;
  owner.GetFrameSizeInUnits(&width, &height);
  char text[FORMAT_DECIMAL_SIZE];
  SetDlgItemText(IDC_JOB_WIDTH, FormatDecimal(width, text, 2));
  SetDlgItemText(IDC_JOB_HEIGHT, FormatDecimal(height, text, 2));
  const ScanSettings& settings = *job.GetSettings();
  SetDlgItemInt(IDC_JOB_RESOLUTION, settings.resolution, FALSE);

  if (settings.imageType == IMAGE_TYPE_LINE_ART) {
    // Line art has a single level to show, so the brightness label is reused for it; drawValues
    // paints the threshold in that same row.
    SetDlgItemText(IDC_JOB_BRIGHTNESS_LABEL, "Threshold:");
    for (int id : {IDC_JOB_CONTRAST_LABEL, IDC_JOB_SHADOW_LABEL, IDC_JOB_HIGHLIGHT_LABEL})
      ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  } else if (settings.imageType > IMAGE_TYPE_LINE_ART) {
    for (int id : {IDC_JOB_SHADOW_LABEL, IDC_JOB_HIGHLIGHT_LABEL}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  }
  GetControlRect(IDC_JOB_THUMBNAIL, &thumbnailRect);
  // OnOK and OnCancel both undo this. A new way of closing the dialog must call enableMainWindow
  // too, or the scanner dialog stays dead to input.
  if (HWND main = owner.MainWindow()) ::EnableWindow(main, FALSE);
  return TRUE;
}

void CJobTitleDlg::enableMainWindow() {
  if (HWND main = owner.MainWindow()) ::EnableWindow(main, TRUE);
}

void CJobTitleDlg::OnOK() {
  char text[JOB_TITLE_LENGTH + 1] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_JOB_TITLE_EDIT, text, sizeof text);
  std::memcpy(title, text, sizeof title);
  // Enabled before the dialog goes away: Windows does not activate a disabled window, so the
  // activation could pass to another program instead.
  enableMainWindow();
  EndDialog(IDOK);
}

void CJobTitleDlg::OnCancel() {
  enableMainWindow();
  EndDialog(IDCANCEL);
}

void CJobTitleDlg::OnPaint() {
  CPaintDC dc(this);
  drawValues(&dc);
  DrawThumbnail(&dc);
}

void CJobTitleDlg::drawValue(CDC* dc, int id, int value, COLORREF colour) {
  RECT r = {};
  GetControlRect(id, &r);
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  dc->SetTextColor(colour);
  dc->TextOut(r.left, r.top, text);
}

void CJobTitleDlg::drawValues(CDC* dc) {
  const ScanSettings& s = *job.GetSettings();
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  // WM_GETFONT gives null when the dialog uses the system font; the dc then keeps its own font and
  // there is nothing to put back at the end.
  HGDIOBJ oldFont = font ? dc->SelectObject(font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  // A value's control id is the first id plus its row plus its channel: the master highlight is at
  // 224 + 12 + 0 = 236.
  const int first = IDC_JOB_VALUE_FIRST;
  if (s.imageType == IMAGE_TYPE_LINE_ART) {
    drawValue(dc, first + ROW_BRIGHTNESS, s.threshold, channelColours[0]);
  } else {
    if (s.pixelType == PIXEL_TYPE_ONE_CHANNEL) {
      drawValue(dc, first + ROW_BRIGHTNESS, s.brightness[0], channelColours[0]);
      drawValue(dc, first + ROW_CONTRAST, s.contrast[0], channelColours[0]);
    }
    if (s.bitsPerSample >= 8) {
      drawValue(dc, first + ROW_SHADOW, s.shadow[0], channelColours[0]);
      drawValue(dc, first + ROW_HIGHLIGHT, s.highlight[0], channelColours[0]);
    }
    if (s.pixelType == PIXEL_TYPE_RGB) {
      for (int c = CHANNEL_RED; c <= CHANNEL_BLUE; ++c) {
        drawValue(dc, first + ROW_BRIGHTNESS + c, s.brightness[c], channelColours[c]);
        drawValue(dc, first + ROW_CONTRAST + c, s.contrast[c], channelColours[c]);
        drawValue(dc, first + ROW_SHADOW + c, s.shadow[c], channelColours[c]);
        drawValue(dc, first + ROW_HIGHLIGHT + c, s.highlight[c], channelColours[c]);
      }
    }
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void CJobTitleDlg::DrawThumbnail(CDC* dc) { DrawJobThumbnail(dc->m_hDC, thumbnailRect, owner, *job.GetSettings()); }
