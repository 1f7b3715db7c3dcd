/*
 * Lets the user edit the brightness and contrast of one channel of the current job, writing
 * straight into the record behind currentSettings. channelState picks the array index: channel
 * buttons set it through OnChannel, while SetChannelMode adapts it to colour or gray jobs. A step
 * button's press reaches StepPressed and its repeats reach OnTimer; both call StepValue, which
 * changes the record and redraws the digits, and then refresh the preview. Painting reads the
 * record again, so the window keeps no copy of the values.
 */
#include "BrightContrastDlg.h"

#include "CString.h"
#include "PanelLayout.h"
#include "JobList.h"
#include "ScannerDialog.h"

namespace {

// The ids from IDC_MASTER to IDC_BLUE must stay consecutive and in this order: the message map
// takes them as a range, and OnChannel subtracts IDC_MASTER to get the channel index, so 160 gives
// 2, green.
enum : int {
  IDC_MASTER = 158, IDC_RED = 159, IDC_GREEN = 160, IDC_BLUE = 161, IDC_RESET = 151,
  IDC_BRIGHTNESS_LABEL = 138, IDC_CONTRAST_LABEL = 139, IDC_BRIGHTNESS_BOX = 173, IDC_CONTRAST_BOX = 174,
};
enum : UINT { IDS_BRIGHTNESS = 21301, IDS_CONTRAST = 21302 };

// Channel buttons (red, green, blue, master), Reset, then the step buttons
// in the order of stepButtons, then the places.
const PanelButton kButtons[] = {
    {{IDC_RED, 49, 30, 25, 34}, {290, 291, 290, 292}, 21221},
    {{IDC_GREEN, 75, 30, 25, 34}, {293, 294, 293, 295}, 21222},
    {{IDC_BLUE, 101, 30, 25, 34}, {296, 297, 296, 298}, 21223},
    {{IDC_MASTER, 24, 30, 25, 34}, {299, 300, 299, 301}, 21220},
    {{IDC_RESET, 232, 30, 51, 45}, {383, 384, 0, 0}, 21182},
    {{175, 224, 102, 30, 31}, {272, 273, 0, 0}, 21187},
    {{177, 255, 102, 30, 31}, {278, 279, 0, 0}, 21224},
    {{176, 55, 102, 30, 31}, {275, 276, 0, 0}, 21189},
    {{178, 24, 102, 30, 31}, {281, 282, 0, 0}, 21225},
    {{179, 224, 184, 30, 31}, {272, 273, 0, 0}, 21187},
    {{181, 255, 184, 30, 31}, {278, 279, 0, 0}, 21224},
    {{180, 55, 184, 30, 31}, {275, 276, 0, 0}, 21189},
    {{182, 24, 184, 30, 31}, {281, 282, 0, 0}, 21225},
    {{IDC_BRIGHTNESS_LABEL, 109, 73, 100, 15}, {0, 0, 0, 0}, 0},
    {{IDC_CONTRAST_LABEL, 109, 155, 100, 15}, {0, 0, 0, 0}, 0},
    {{IDC_BRIGHTNESS_BOX, 109, 93, 91, 53}, {0, 0, 0, 0}, 0},
    {{IDC_CONTRAST_BOX, 109, 175, 91, 53}, {0, 0, 0, 0}, 0},
};
// Parallel to stepButtons: indexes 0 to 3 change brightness and 4 to 7 contrast, so reordering the
// buttons means reordering this and the rows of kButtons.
const int kStepSizes[8] = {1, 10, -1, -10, 1, 10, -1, -10};

void refreshPreview() {
  if (theScannerDialog && theScannerDialog->Preview()) theScannerDialog->Preview()->Refresh();
}

}  // namespace

BEGIN_MESSAGE_MAP(CBrightContrastDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_COMMAND_RANGE(IDC_MASTER, IDC_BLUE, OnChannel)
  ON_COMMAND(IDC_RESET, OnReset)
END_MESSAGE_MAP()

CBrightContrastDlg::CBrightContrastDlg(CWnd* owner)
    : ToolWindow(IDD_BRIGHT_CONTRAST, owner, Panel{}),
      currentChannelButton(nullptr),
      channelState(0),
      brightnessBox{0, 0, 0, 0},
      contrastBox{0, 0, 0, 0},
      digitX{0, 0, 0, 0} {
  CBitmapButton* buttons[] = {&redButton, &greenButton, &blueButton, &masterButton, &resetButton};
  // The first 13 rows of kButtons are the real buttons; the last four only hold places for labels
  // and digit boxes. Images are loaded before the panel is created because OnInitDialog sizes the
  // buttons to them.
  for (int i = 0; i < 13; ++i) {
    CBitmapButton* b = i < 5 ? buttons[i] : &stepButtons[i - 5];
    b->LoadBitmaps(kButtons[i].bitmaps[0], kButtons[i].bitmaps[1], kButtons[i].bitmaps[2], kButtons[i].bitmaps[3]);
    static_cast<BubBmpButton*>(b)->SetTipId(kButtons[i].tip);
  }
  CreatePanel();
}

BOOL CBrightContrastDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  PlaceControls(m_hWnd, kButtons);
  resetButton.SubclassDlgItem(IDC_RESET, this);
  resetButton.SizeToContent();
  // Follows the row order of kButtons, with master last, unlike the arrays indexed by channel
  // number, where master is 0.
  CCheckBitmapButton* channels[] = {&redButton, &greenButton, &blueButton, &masterButton};
  for (int i = 0; i < 4; ++i) {
    channels[i]->SubclassDlgItem(static_cast<UINT>(kButtons[i].place.id), this);
    channels[i]->SizeToContent();
    channels[i]->SetCheck(0);
  }
  for (int i = 0; i < 8; ++i) {
    stepButtons[i].SubclassDlgItem(static_cast<UINT>(kButtons[5 + i].place.id), this);
    stepButtons[i].SizeToContent();
  }
  SubclassControls3d();
  SetChannelMode(currentSettings && currentSettings->imageType != IMAGE_TYPE_COLOUR ? CHANNEL_GRAY_MODE : 0);
  GetControlRect(IDC_BRIGHTNESS_BOX, &brightnessBox);
  GetControlRect(IDC_CONTRAST_BOX, &contrastBox);
  const int quarter = (brightnessBox.right - brightnessBox.left) / 4;
  // Four digit columns, each a quarter of the box: a width of 91 gives steps of 22. The contrast
  // box reuses them, so both boxes must keep the same left edge and width.
  for (int i = 0; i < 4; ++i) digitX[i] = brightnessBox.left + i * quarter;
  for (UISpinButton& b : stepButtons) b.SetOwnerKind(OWNER_BRIGHT_CONTRAST);
  return TRUE;
}

// Gray mode stores the whole state, including any channel bits, so the colour channel can come
// back later. No button is checked then, but master remains the current one.
void CBrightContrastDlg::SetChannelMode(int state) {
  if (currentChannelButton) currentChannelButton->SetCheck(0);
  CCheckBitmapButton* channels[] = {&masterButton, &redButton, &greenButton, &blueButton};
  if (state & CHANNEL_GRAY_MODE) {
    channelState = state;
    currentChannelButton = &masterButton;
    for (CCheckBitmapButton* b : channels) b->EnableWindow(FALSE);
    return;
  }
  for (CCheckBitmapButton* b : channels) b->EnableWindow(TRUE);
  if (state < 1 || state > 3) state = 0;
  channelState = state;
  currentChannelButton = channels[state];
  currentChannelButton->SetCheck(1);
}

void CBrightContrastDlg::InvalidateValues(int erase) {
  if (!m_hWnd) return;
  InvalidateRect(&brightnessBox, erase);
  InvalidateRect(&contrastBox, erase);
}

void CBrightContrastDlg::OnChannel(UINT id) {
  CCheckBitmapButton* channels[] = {&masterButton, &redButton, &greenButton, &blueButton};
  if (currentChannelButton) currentChannelButton->SetCheck(0);
  channelState = static_cast<int>(id - IDC_MASTER);
  currentChannelButton = channels[channelState];
  currentChannelButton->SetCheck(1);
  InvalidateValues(FALSE);
}

// Without a current job the frames are still drawn, but stay empty.
void CBrightContrastDlg::drawValues(CDC* dc) {
  DrawDigitFrame(dc, &brightnessBox);
  DrawDigitFrame(dc, &contrastBox);
  if (!currentSettings) return;
  const int c = channel();
  DrawNumber(dc, currentSettings->brightness[c], digitX[0], digitX[1], digitX[2], digitX[3], brightnessBox.top);
  DrawNumber(dc, currentSettings->contrast[c], digitX[0], digitX[1], digitX[2], digitX[3], contrastBox.top);
}

void CBrightContrastDlg::StepValue() {
  if (!currentSettings) return;
  // The first button held down decides both value and step. If none is held, as when a repeat tick
  // comes after the release, nothing changes.
  int i = 0;
  while (i < 8 && !stepButtons[i].spinPressed) ++i;
  if (i == 8) return;
  const int c = channel();
  // A reference into the job's record, so the assignment below changes the job itself.
  int16_t& value = i < 4 ? currentSettings->brightness[c] : currentSettings->contrast[c];
  const RECT& box = i < 4 ? brightnessBox : contrastBox;
  const int stepSize = kStepSizes[i];
  const int v = value;
  const int band = stepSize == 10 || stepSize == -10 ? 20 : 10;
  // The sign or the number of digits may change: clear the box first.
  const bool clear = v <= -100 || v >= 100 || (-band < v && v < band);
  // Steps stop at the limits: 95 with +10 gives 105, which is stored as 100.
  int next = v + stepSize;
  if (next < -100) next = -100;
  if (next > 100) next = 100;
  value = static_cast<int16_t>(next);
  CClientDC dc(this);
  if (clear) DrawDigitFrame(&dc, &box);
  DrawNumber(&dc, next, digitX[0], digitX[1], digitX[2], digitX[3], box.top);
}

void CBrightContrastDlg::StepPressed() {
  StepValue();
  refreshPreview();
  // The values no longer match a chosen preset once stepped by hand. Repeats in OnTimer need not
  // mark this again, since the press already did.
  if (theScannerDialog) theScannerDialog->presetIndex = PRESET_USER;
}

void CBrightContrastDlg::OnTimer(UINT_PTR id) {
  if (id == SPIN_REPEAT_TIMER) {
    StepValue();
    refreshPreview();
  }
  Default();
}

void CBrightContrastDlg::OnReset() {
  if (!currentSettings) return;
  // Clears all channels, not just the one shown.
  for (int c = 0; c < CHANNEL_COUNT; ++c) currentSettings->brightness[c] = currentSettings->contrast[c] = 0;
  refreshPreview();
  CClientDC dc(this);
  drawValues(&dc);
}

void CBrightContrastDlg::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  drawValues(&dc);
  dc.SetBkMode(TRANSPARENT);
  const struct {
    UINT text;
    int place;
  } labels[] = {{IDS_BRIGHTNESS, IDC_BRIGHTNESS_LABEL}, {IDS_CONTRAST, IDC_CONTRAST_LABEL}};
  for (const auto& l : labels) {
    CString text;
    RECT r = {};
    GetControlRect(l.place, &r);
    if (text.LoadString(l.text)) dc.TextOut(r.left, r.top, text, text.GetLength());
  }
}

// The image type may have changed while the window was hidden, when the
// dialog does not refit it.
void CBrightContrastDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (!show) return;
  if (currentSettings) {
    const BOOL gray = currentSettings->imageType != IMAGE_TYPE_COLOUR;
    // Only the gray bit changes: green (2) reads master's values while the bit is set, and is
    // selected again once a colour job clears it.
    SetChannelMode(gray ? (channelState | CHANNEL_GRAY_MODE) : (channelState & ~CHANNEL_GRAY_MODE));
  }
  CClientDC dc(this);
  drawValues(&dc);
}
