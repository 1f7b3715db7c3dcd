/*
 * Edits the shadow and highlight levels in currentSettings for the selected channel and paints the
 * histogram above the markers. Dragging a marker arrives through MoveMarker, pressing in the
 * histogram with a point tool arrives through OnLButtonDown, and both lead to dragMarker, which
 * limits, stores and displays the level. OnInitDialog has to measure frame, track and markerWidth
 * before any position can be computed. OnShowWindow is the common refresh: it recomputes the
 * histogram, places the markers and decides whether the point tools are available.
 */
#include "ShadowHighlightDlg.h"

#include <cstdio>

#include "HistogramDrawing.h"
#include "PanelLayout.h"
#include "JobList.h"
#include "ScannerDialog.h"
#include "WinApp.h"

namespace {

// The four channel buttons need consecutive ids from IDC_MASTER to IDC_BLUE: the message map takes
// them as a range, and OnChannel subtracts IDC_MASTER to get the channel index.
enum : int {
  IDC_MASTER = 158, IDC_RED = 159, IDC_GREEN = 160, IDC_BLUE = 161, IDC_RESET = 151, IDC_POINTER = 187,
  IDC_BLACK = 189, IDC_WHITE = 188, IDC_FRAME = 205, IDC_SHADOW = 185, IDC_HIGHLIGHT = 186, IDC_TRACK = 184,
  IDC_GRADIENT = 192, IDC_SHADOW_VALUE = 140, IDC_HIGHLIGHT_VALUE = 141,
};
enum : UINT { IDB_TRACK = 326, IDB_GRADIENT = 328, IDC_CURSOR_BLACK = 334, IDC_CURSOR_WHITE = 335 };
// The preview's point tools.
enum : int { PREVIEW_TOOL_BLACK = 7, PREVIEW_TOOL_WHITE = 8 };

// Frame, track and gradient share the same left edge (26) and width (211). dragMarker limits a
// marker by the track but computes its value from the frame, so these must stay aligned.
const ControlPlace kLayout[] = {{IDC_MASTER, 27, 28, 22, 28},   {IDC_RED, 49, 28, 22, 28},       {IDC_GREEN, 71, 28, 22, 28},
               {IDC_BLUE, 93, 28, 22, 28},     {IDC_RESET, 237, 28, 63, 55},    {IDC_POINTER, 247, 89, 39, 37},
               {IDC_BLACK, 247, 126, 39, 37},  {IDC_WHITE, 247, 163, 39, 37},   {IDC_FRAME, 26, 69, 211, 127},
               {IDC_SHADOW, 26, 197, 9, 11},   {IDC_HIGHLIGHT, 231, 197, 9, 11}, {IDC_TRACK, 26, 201, 211, 5},
               {IDC_GRADIENT, 26, 209, 211, 10}, {IDC_SHADOW_VALUE, 26, 221, 30, 18},
               {IDC_HIGHLIGHT_VALUE, 217, 221, 30, 18}};
// Indexed by channel. A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is
// blue.
const COLORREF kChannelPens[4] = {RGB(0, 0, 0), 0x0000FF, 0x00FF00, 0xFF0000};

// Null while there is no scanner dialog or it has no preview, so callers test the result.
PreviewPane* preview() { return theScannerDialog ? theScannerDialog->Preview() : nullptr; }
void refreshPreview() {
  if (PreviewPane* p = preview()) p->Refresh();
}
// A tone changed by hand no longer matches a stored preset, so the selection goes to the user
// entry.
void toneChanged() {
  if (theScannerDialog) theScannerDialog->presetIndex = PRESET_USER;
}

}  // namespace

BEGIN_MESSAGE_MAP(CShadowHighlightDlg, ToolWindow)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETCURSOR()
  ON_WM_CTLCOLOR()
  ON_COMMAND_RANGE(IDC_MASTER, IDC_BLUE, OnChannel)
  ON_COMMAND(IDC_POINTER, OnPointer)
  ON_COMMAND(IDC_BLACK, OnBlackPoint)
  ON_COMMAND(IDC_WHITE, OnWhitePoint)
  ON_COMMAND(IDC_RESET, OnReset)
END_MESSAGE_MAP()

CShadowHighlightDlg::CShadowHighlightDlg(CWnd* owner)
    : ToolWindow(IDD_SHADOW_HIGHLIGHT, owner, Panel{}),
      channel(0),
      checkedChannelButton(nullptr),
      tool(SH_TOOL_POINTER),
      shadowDragging(FALSE),
      highlightDragging(FALSE),
      mouseDragging(FALSE),
      histogram(HISTOGRAM_BLOCK, 0),
      typeMismatch(FALSE),
      frame{0, 0, 0, 0},
      track{0, 0, 0, 0},
      markerWidth(9),
      savedPreviewTool(0),
      blackCursor(nullptr),
      whiteCursor(nullptr),
      valueBackground(0) {
  // The four bitmaps are the normal, pressed, focused and disabled faces. The focused face repeats
  // the normal one, so focus does not change a button's look.
  const struct {
    CBitmapButton* button;
    UINT bitmaps[4];
    UINT tip;
  } buttons[] = {{&redButton, {290, 291, 290, 292}, 21221},    {&greenButton, {293, 294, 293, 295}, 21222},
                 {&blueButton, {296, 297, 296, 298}, 21223},   {&masterButton, {299, 300, 299, 301}, 21220},
                 {&whiteButton, {323, 324, 323, 325}, 21281},  {&blackButton, {320, 321, 320, 322}, 21280},
                 {&pointerButton, {361, 362, 361, 363}, 21282}, {&resetButton, {383, 384, 383, 385}, 21182},
                 {&shadowMarker, {327, 327, 327, 487}, 0},     {&highlightMarker, {327, 327, 327, 487}, 0}};
  for (const auto& b : buttons) {
    b.button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3]);
    // The downcast is unchecked: whatever is added to the table must derive from BubBmpButton.
    static_cast<BubBmpButton*>(b.button)->SetTipId(b.tip);
  }
  blackCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_CURSOR_BLACK));
  whiteCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_CURSOR_WHITE));
  // Comes last because OnInitDialog sizes the buttons to the bitmaps loaded above.
  CreatePanel();
}

BOOL CShadowHighlightDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  PlaceControls(m_hWnd, kLayout);
  const struct {
    CBitmapButton* button;
    int id;
  } attached[] = {{&masterButton, IDC_MASTER}, {&redButton, IDC_RED},       {&greenButton, IDC_GREEN},
                  {&blueButton, IDC_BLUE},     {&pointerButton, IDC_POINTER}, {&blackButton, IDC_BLACK},
                  {&whiteButton, IDC_WHITE},   {&resetButton, IDC_RESET},   {&shadowMarker, IDC_SHADOW},
                  {&highlightMarker, IDC_HIGHLIGHT}};
  for (const auto& a : attached) {
    // Subclassing ties the button object to the dialog's control; SizeToContent needs that window
    // as well as the loaded bitmap.
    a.button->SubclassDlgItem(static_cast<UINT>(a.id), this);
    a.button->SizeToContent();
  }
  for (CCheckBitmapButton* b : {&masterButton, &redButton, &greenButton, &blueButton, &pointerButton, &blackButton,
                                &whiteButton})
    b->SetCheck(0);
  SubclassControls3d();
  // Measured once, after PlaceControls has moved the controls, and kept in client coordinates for
  // painting, hit tests and marker positions.
  GetControlRect(IDC_FRAME, &frame);
  GetControlRect(IDC_TRACK, &track);
  RECT m = {};
  GetControlRect(IDC_HIGHLIGHT, &m);
  // Read after SizeToContent, so it is the width of the marker's bitmap and not the one in the
  // layout table.
  markerWidth = m.right - m.left;
  tool = SH_TOOL_POINTER;
  pointerButton.SetCheck(1);
  // Has to precede SelectChannel, which enables or disables the channel buttons by this flag.
  colourFlag = currentSettings && currentSettings->imageType == IMAGE_TYPE_COLOUR;
  SelectChannel(0);
  shadowMarker.SetOwnerKind(OWNER_SHADOW_HIGHLIGHT);
  highlightMarker.SetOwnerKind(OWNER_SHADOW_HIGHLIGHT);
  // The value statics sit on the background's colour there.
  RECT v = {};
  GetControlRect(IDC_SHADOW_VALUE, &v);
  valueBackground = RGB(60, 68, 82);
  HBITMAP background = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_TOOL_BACKGROUND));
  if (background) {
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(memory, background);
    // PaintBackground copies the bitmap unscaled from (0, 0), so client coordinates are also
    // bitmap coordinates. One pixel inside the value field gives the colour behind it; the RGB
    // value above remains when the bitmap does not load.
    valueBackground = ::GetPixel(memory, v.left + 1, v.top + 1);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(background);
  }
  valueBrush.CreateSolidBrush(valueBackground);
  return TRUE;
}

// Moves the check mark from the old channel button to the new one. An image that is not colour has
// just the master channel: if green (2) was selected when the type changed, SelectChannel(-1)
// unchecks green, sets channel to 0, checks master and disables all four buttons.
void CShadowHighlightDlg::SelectChannel(int c) {
  if (c >= 0) channel = c;
  if (checkedChannelButton && checkedChannelButton->IsWindowEnabled()) checkedChannelButton->SetCheck(0);
  CCheckBitmapButton* channels[] = {&masterButton, &redButton, &greenButton, &blueButton};
  if (colourFlag) {
    for (CCheckBitmapButton* b : channels) b->EnableWindow(TRUE);
    // Keeps the index inside channels and the per-channel settings; a number above 3 falls back to
    // master.
    if (channel < 0 || channel > 3) channel = 0;
    checkedChannelButton = channels[channel];
    checkedChannelButton->SetCheck(1);
  } else {
    channel = 0;
    checkedChannelButton = &masterButton;
    masterButton.SetCheck(1);
    for (CCheckBitmapButton* b : channels) b->EnableWindow(FALSE);
  }
}

void CShadowHighlightDlg::RefreshHistogram(BOOL erase) {
  if (m_hWnd) InvalidateRect(&frame, erase);
}

// Maps a level from 0..255 to the left edge of a marker. The marker's own width is taken off the
// range so that 255 still fits inside the frame. With a frame from 26 to 237 and a 9-pixel marker,
// level 128 gives 128 * 202 / 255 = 101 and x = 127.
int CShadowHighlightDlg::positionOf(int value) const {
  const float s = static_cast<float>(frame.right - markerWidth - frame.left) / 255.0f;
  int x = frame.left + static_cast<int>(value * s);
  if (x < frame.left) x = frame.left;
  if (x > frame.right - markerWidth) x = frame.right - markerWidth;
  return x;
}

void CShadowHighlightDlg::placeMarkers() {
  if (!currentSettings) return;
  RECT m = {};
  GetControlRect(IDC_SHADOW, &m);
  // Both markers take the top of the shadow marker, which keeps them on one line.
  shadowMarker.SetWindowPos(nullptr, positionOf(currentSettings->shadow[channel]), m.top, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  highlightMarker.SetWindowPos(nullptr, positionOf(currentSettings->highlight[channel]), m.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CShadowHighlightDlg::showValues() {
  if (!currentSettings) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", currentSettings->shadow[channel]);
  SetDlgItemText(IDC_SHADOW_VALUE, text);
  std::snprintf(text, sizeof text, "%d", currentSettings->highlight[channel]);
  SetDlgItemText(IDC_HIGHLIGHT_VALUE, text);
}

// Works in two stages: the marker's x is limited first, then the level derived from it, because
// neighbouring pixels and neighbouring levels do not correspond one to one. The result tells the
// caller whether a preview refresh is worth its cost.
BOOL CShadowHighlightDlg::dragMarker(BOOL shadow, int x) {
  if (!currentSettings) return FALSE;
  RECT s = {}, h = {};
  GetControlRect(IDC_SHADOW, &s);
  GetControlRect(IDC_HIGHLIGHT, &h);
  if (shadow) {
    // The shadow marker stops one pixel left of the highlight marker; the other branch mirrors
    // this. The track limit is applied second and therefore wins.
    if (x > h.left - 1) x = h.left - 1;
    if (x < track.left) x = track.left;
  } else {
    if (x < s.left + 1) x = s.left + 1;
    if (x > track.right - markerWidth) x = track.right - markerWidth;
  }
  UIMoveButton& marker = shadow ? shadowMarker : highlightMarker;
  marker.SetWindowPos(nullptr, x, s.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Markers one pixel apart overlap, so both are redrawn although one has moved.
  shadowMarker.Invalidate(FALSE);
  highlightMarker.Invalidate(FALSE);
  // The step spans the frame less two marker widths, unlike the one in positionOf. With a frame
  // from 26 to 237 and a 9-pixel marker it is 193 / 255, so x = 127 gives level 133, and the last
  // position, 228, gives 266, which is cut to 255.
  const float step = static_cast<float>(frame.right - 2 * markerWidth - frame.left) / 255.0f;
  int value = static_cast<int>(static_cast<float>(x - frame.left) / step);
  if (value < 0) value = 0;
  if (value > 255) value = 255;
  int16_t& stored = shadow ? currentSettings->shadow[channel] : currentSettings->highlight[channel];
  if (shadow) {
    // Keeps shadow below highlight by at least one level, whatever the pixels gave: with highlight
    // at 100, a shadow of 104 is stored as 99.
    if (value > currentSettings->highlight[channel] - 1) value = currentSettings->highlight[channel] - 1;
  } else {
    if (value < currentSettings->shadow[channel] + 1) value = currentSettings->shadow[channel] + 1;
  }
  const BOOL changed = stored != value;
  stored = static_cast<int16_t>(value);
  showValues();
  return changed;
}

// The call does not say which marker moved, so the shadow marker's dragging flag decides; if it is
// clear, the highlight marker is meant.
void CShadowHighlightDlg::MoveMarker(int x, int) {
  if (dragMarker(shadowMarker.dragging ? TRUE : FALSE, x)) refreshPreview();
  toneChanged();
}

// For levels already stored in currentSettings: it brings the numbers and markers into line with
// them and changes no setting.
void CShadowHighlightDlg::ShowPickedLevels() {
  showValues();
  placeMarkers();
  shadowMarker.RedrawWindow();
  highlightMarker.RedrawWindow();
}

void CShadowHighlightDlg::OnHidden() {
  // The tool member keeps its value, so OnShowWindow can give the preview the same point tool
  // again.
  if (tool != SH_TOOL_POINTER && preview()) preview()->SetTool(savedPreviewTool);
}

void CShadowHighlightDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (!show) return;
  // The image type may have changed while the window was hidden, when the
  // dialog does not refit it.
  if (currentSettings) {
    colourFlag = currentSettings->imageType == IMAGE_TYPE_COLOUR;
    SelectChannel(-1);
  }
  showValues();
  placeMarkers();
  typeMismatch = FALSE;
  if (tool == SH_TOOL_POINTER && theScannerDialog && preview() && currentSettings) {
    const SIZE image = preview()->ImageSize();
    if (image.cx > 0 && image.cy > 0) {
      // One image row at three bytes per pixel, as working space for ComputeHistogram. A result of
      // 2 is taken as a mismatch of image type, and OnPaint then shows a notice instead of curves.
      std::vector<BYTE> line(static_cast<size_t>(image.cx) * 3);
      typeMismatch = theScannerDialog->ComputeHistogram(histogram.data(), line.data(), currentSettings) == 2;
    }
  } else if (preview() && tool != SH_TOOL_POINTER) {
    // OnHidden gave the preview its former tool back, so the point tool has to be set again.
    preview()->SetTool(tool == SH_TOOL_BLACK ? PREVIEW_TOOL_BLACK : PREVIEW_TOOL_WHITE);
  }
  // A point tool sets the level of a single channel. With a colour image, master (0) therefore
  // disables both tools; with other images master is the one channel there is, and they stay
  // enabled.
  const BOOL pointTools = !typeMismatch && (channel != 0 || !colourFlag);
  blackButton.EnableWindow(pointTools);
  whiteButton.EnableWindow(pointTools);
  shadowMarker.RedrawWindow();
  highlightMarker.RedrawWindow();
  RefreshHistogram(FALSE);
}

void CShadowHighlightDlg::OnChannel(UINT id) {
  const int c = static_cast<int>(id) - IDC_MASTER;
  SelectChannel(c);
  // Master offers no point tools on a colour image, so an active one is given up.
  if (c == 0) selectTool(SH_TOOL_POINTER);
  RefreshHistogram(FALSE);
  // Shows the window without activating it. Markers and numbers for the new channel are set in
  // OnShowWindow, not here.
  ShowWindow(SW_SHOWNA);
}

// The button array follows the SH_TOOL_ values 0 to 2, so tool serves as its index.
void CShadowHighlightDlg::selectTool(int newTool) {
  CCheckBitmapButton* buttons[] = {&pointerButton, &blackButton, &whiteButton};
  // Saved just when leaving the pointer. Going from black to white would otherwise save the
  // black-point tool as the one to restore.
  if (newTool != SH_TOOL_POINTER && tool == SH_TOOL_POINTER && theScannerDialog)
    savedPreviewTool = theScannerDialog->previewTool;
  // Unchecking comes before checking, so choosing the active tool again leaves its button checked.
  buttons[tool]->SetCheck(0);
  tool = newTool;
  buttons[tool]->SetCheck(1);
  const BOOL pointer = tool == SH_TOOL_POINTER;
  // With a point tool the levels are set in the histogram or the preview, so the markers cannot be
  // dragged meanwhile.
  shadowMarker.EnableWindow(pointer);
  highlightMarker.EnableWindow(pointer);
  if (!preview()) return;
  if (pointer)
    preview()->SetTool(savedPreviewTool);
  else
    preview()->SetTool(tool == SH_TOOL_BLACK ? PREVIEW_TOOL_BLACK : PREVIEW_TOOL_WHITE);
}

void CShadowHighlightDlg::OnPointer() {
  // Without this test a second click would put savedPreviewTool into the preview although no point
  // tool had replaced anything.
  if (tool != SH_TOOL_POINTER) selectTool(SH_TOOL_POINTER);
}
void CShadowHighlightDlg::OnBlackPoint() { selectTool(SH_TOOL_BLACK); }
void CShadowHighlightDlg::OnWhitePoint() { selectTool(SH_TOOL_WHITE); }

void CShadowHighlightDlg::OnReset() {
  if (!currentSettings) return;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // 0 and 255 span the whole input range. This covers every channel, not just the selected one.
    currentSettings->shadow[c] = 0;
    currentSettings->highlight[c] = 255;
  }
  refreshPreview();
  RefreshHistogram(FALSE);
  ShowWindow(SW_SHOWNA);
}

BOOL CShadowHighlightDlg::inFrame(CPoint point) const { return ::PtInRect(&frame, point) != FALSE; }

void CShadowHighlightDlg::OnLButtonDown(UINT, CPoint point) {
  if (tool != SH_TOOL_POINTER && inFrame(point)) {
    // With the capture, moves and the release still arrive when the mouse leaves the window during
    // the drag.
    SetCapture();
    mouseDragging = TRUE;
    shadowDragging = tool == SH_TOOL_BLACK;
    highlightDragging = tool == SH_TOOL_WHITE;
    // The press itself sets a level, so a click without any movement is enough.
    dragMarker(shadowDragging, point.x);
    refreshPreview();
    return;
  }
  Default();
}

void CShadowHighlightDlg::OnLButtonUp(UINT, CPoint) {
  if (mouseDragging) {
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once. OnCaptureChanged then finds no drag and returns, and toneChanged runs once.
    mouseDragging = shadowDragging = highlightDragging = FALSE;
    ::ReleaseCapture();
    // Every move that changed the point has shown it in the preview
    // already, so the preview shows where the drag ended.
    toneChanged();
    return;
  }
  Default();
}

// Losing the capture ends a drag as the button's release does.
void CShadowHighlightDlg::OnCaptureChanged(CWnd* wnd) {
  // Nothing to end when no drag is running or when this window still holds the capture.
  if (!mouseDragging || (wnd && wnd->m_hWnd == m_hWnd) || ::GetCapture() == m_hWnd) return;
  mouseDragging = shadowDragging = highlightDragging = FALSE;
  toneChanged();
}

void CShadowHighlightDlg::OnMouseMove(UINT, CPoint point) {
  // A child that has the focus keeps it; otherwise moving the mouse would take it from a button of
  // this window.
  if (::GetFocus() != m_hWnd && !IsChild(CWnd::GetFocus())) SetFocus();
  if (mouseDragging) {
    if (dragMarker(shadowDragging, point.x)) refreshPreview();
    return;
  }
  Default();
}

// The point tools' cursors show over the histogram of this window only.
BOOL CShadowHighlightDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT) {
  // The test of wnd leaves out the child controls, which keep their own cursors.
  if (hitTest == HTCLIENT && wnd == this && tool != SH_TOOL_POINTER) {
    POINT p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    HCURSOR cursor = tool == SH_TOOL_BLACK ? blackCursor : whiteCursor;
    if (inFrame(p) && cursor) {
      ::SetCursor(cursor);
      // TRUE stops further processing, which would put the default cursor back.
      return TRUE;
    }
  }
  return static_cast<BOOL>(Default());
}

HBRUSH CShadowHighlightDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(232, 236, 242));
  dc->SetBkColor(valueBackground);
  // valueBrush keeps ownership; the brush has to outlive this message because the control paints
  // with it afterwards.
  return static_cast<HBRUSH>(valueBrush.m_hObject);
}

void CShadowHighlightDlg::OnPaint() {
  CPaintDC dc(this);
  // Painted first, since everything below is drawn over it.
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  StretchBitmapToControl(&dc, IDB_GRADIENT, IDC_GRADIENT);
  ClearHistogramFrame(&dc, frame);
  DrawBitmapAtControl(&dc, IDB_TRACK, IDC_TRACK);
  if (typeMismatch) {
    DrawHistogramUnavailable(&dc, frame);
  } else if (colourFlag && channel == 0) {
    // Master on a colour image shows red, green and blue on top of each other. The channels lie
    // one after another in histogram, so green (2) starts at 2 * HISTOGRAM_BINS.
    for (int c = 1; c <= 3; ++c)
      DrawHistogram(this, &dc, frame, histogram.data() + c * HISTOGRAM_BINS, kChannelPens[c]);
  } else {
    DrawHistogram(this, &dc, frame, histogram.data() + channel * HISTOGRAM_BINS, kChannelPens[channel]);
  }
}
