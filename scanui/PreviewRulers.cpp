// The preview's rulers, their unit menu, the paper-size presets and the
// paper-length handle on the vertical ruler.
#include "IniSettings.h"
#include "JobList.h"
#include "Menu.h"
#include "PreviewFrames.h"
#include "PreviewWnd.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "ScannerLimits.h"
#include "ScannerSession.h"
#include "DriverSession.h"

namespace {

// Presets 0..2 and 5; 3 is the maximum and 4 keeps the frame.
RECT presetFrame(int index) {
  // Edges are inclusive thousandths of an inch, so 0 to 1999 is two inches. The presets are 2 x 3,
  // 3 x 5, 4 x 6 and, for 5, 4 x 3 inches.
  switch (index) {
    case 0: return RECT{0, 0, 1999, 2999};
    case 1: return RECT{0, 0, 2999, 4999};
    case 2: return RECT{0, 0, 3999, 5999};
    case 5: return RECT{0, 0, 3999, 2999};
    default: {
      RECT m;
      GetMaxScanArea(&m);
      return m;
    }
  }
}

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void CPreviewWnd::UpdateRulerOrigins() {
  if (!active) return;
  const PreviewImageRecord& rec = *active;
  RECT m;
  GetMaxScanArea(&m);
  // An area from 2000 to 3999 shown 400 pixels wide, on a bed of 8500, scales the full bed to 400
  // * 8500 / 2000 = 1700 pixels. The ruler then starts at 2000 * 1700 / 8500 = 400, plus the
  // scroll position.
  RulerOrigin(static_cast<uint16_t>(rec.width * zoom), static_cast<uint16_t>(m.right - m.left), rec.area.left,
              rec.area.right, rec.visible.left, rec.visible.right - rec.visible.left, &horizontalRuler.first,
              &horizontalRuler.last);
  RulerOrigin(static_cast<uint16_t>(rec.height * zoom), static_cast<uint16_t>(m.bottom - m.top), rec.area.top,
              rec.area.bottom, rec.visible.top, rec.visible.bottom - rec.visible.top, &verticalRuler.first,
              &verticalRuler.last);
}

RulerScale CPreviewWnd::rulerScale(bool vertical) const {
  const PreviewImageRecord& rec = *active;
  RulerScale scale;
  scale.areaExtent = vertical ? float(rec.area.bottom - rec.area.top) : float(rec.area.right - rec.area.left);
  scale.zoom = zoom;
  // Without settings the resolution is 0, which leaves the pixel unit without ticks; the other
  // units do not use it.
  scale.scanResolution = currentSettings ? currentSettings->resolution : 0;
  return scale;
}

// Lays the labels out with the same ticks, font and handle rectangle as DrawRulers, so the result
// matches the screen. A change to those inputs has to be made in both.
std::vector<RulerLabel> CPreviewWnd::RulerLabelsShown(bool vertical) {
  std::vector<RulerLabel> labels;
  const PreviewRuler& ruler = vertical ? verticalRuler : horizontalRuler;
  if (!m_hWnd || !ruler.length) return labels;
  RECT handle;
  const bool clear = vertical && paperLengthHandlePlace(&handle);
  HDC dc = ::GetDC(m_hWnd);
  labels = RulerLabels(dc, ruler, vertical, RulerTicks(ruler, vertical, rulerScale(vertical)), sessionFonts[2],
                       clear ? &handle : nullptr);
  ::ReleaseDC(m_hWnd, dc);
  return labels;
}

void CPreviewWnd::DrawRulers() {
  if (!m_hWnd || !horizontalRuler.length || !verticalRuler.length) return;
  HDC dc = ::GetDC(m_hWnd);
  // The horizontal ruler's unit serves for both, as setUnit keeps the two equal.
  horizontalRuler.labelEvery = verticalRuler.labelEvery = RulerLabelEvery(horizontalRuler.unit);
  DrawRuler(dc, horizontalRuler, false, RulerTicks(horizontalRuler, false, rulerScale(false)), sessionFonts[2]);
  // The vertical ruler's labels stay clear of the paper-length handle.
  RECT handle;
  const bool clear = paperLengthHandlePlace(&handle);
  DrawRuler(dc, verticalRuler, true, RulerTicks(verticalRuler, true, rulerScale(true)), sessionFonts[2],
            clear ? &handle : nullptr);
  ::ReleaseDC(m_hWnd, dc);
  // Drawing the ruler fills its whole background, so the handle is placed again afterwards, and
  // the guides come last.
  PlacePaperLengthHandle();
  if (guideMode && (guideX || guideY)) {
    dc = ::GetDC(m_hWnd);
    DrawGuides(dc, guideX, guideY, imageRect, guideMode);
    ::ReleaseDC(m_hWnd, dc);
  }
}

void CPreviewWnd::ResolutionSettled() {
  // Only the pixel unit's ticks depend on the scan resolution, so the other units need no redraw.
  if (UsableUnit(horizontalRuler.unit) == UNIT_PIXEL) DrawRulers();
}

void CPreviewWnd::OnRulerUnitButton() {
  CMenu menu;
  if (!menu.LoadMenu(IDM_RULER_UNITS)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // The menu ids must run in the order of the unit numbers: the check mark adds the unit to the
  // first id, and OnUnit subtracts it again.
  popup->CheckMenuItem(ID_UNIT_INCH + UsableUnit(horizontalRuler.unit), MF_BYCOMMAND | MF_CHECKED);
  if (currentSettings && currentSettings->noPixelUnit)
    popup->EnableMenuItem(ID_UNIT_PIXEL, MF_BYCOMMAND | MF_GRAYED);
  // With a 17 pixel scroll bar this is 3 + 10 = 13, the far corner of a ten pixel square centred
  // where the rulers meet.
  const int d = (::GetSystemMetrics(SM_CXHSCROLL) - 10) / 2 + 10;
  POINT p = {d, d};
  ::ClientToScreen(m_hWnd, &p);
  popup->TrackPopupMenu(0, p.x, p.y, this);
}

void CPreviewWnd::OnUnit(UINT id) { setUnit(static_cast<int>(id - ID_UNIT_INCH)); }

void CPreviewWnd::setUnit(int unit) {
  // Choosing the current unit again neither writes the setting nor redraws.
  if (unit == horizontalRuler.unit) return;
  horizontalRuler.unit = verticalRuler.unit = static_cast<uint16_t>(unit);
  theIniSettings.SetRuler(static_cast<WORD>(unit));
  DrawRulers();
}

void CPreviewWnd::SetPaperPreset(int index) {
  if (index < 0 || index > 5) return;
  // Index 4 keeps the frame, but the steps below still run and copy it into the job's settings.
  if (index != 4) frameArea = presetFrame(index);
  // The settings take the new frame before the dialog is told to update its scan information.
  if (currentSettings) {
    currentSettings->frameLeft = static_cast<uint16_t>(frameArea.left);
    currentSettings->frameTop = static_cast<uint16_t>(frameArea.top);
    currentSettings->frameRight = static_cast<uint16_t>(frameArea.right);
    currentSettings->frameBottom = static_cast<uint16_t>(frameArea.bottom);
  }
  frameClient = AreaToClient(frameArea);
  drawJobFramesNow();
  if (CScannerDialog* d = dialog()) d->UpdateScanInfo();
  Refresh(FALSE);
}

// The first match wins, with the whole bed tested last; index 4 stands when none of the tested
// frames equals the current one exactly.
void CPreviewWnd::DetectPaperPreset() {
  int index = 4;
  for (int i = 0; i < 4; ++i) {
    if (sameRect(frameArea, presetFrame(i))) {
      index = i;
      break;
    }
  }
  if (CScannerDialog* d = dialog()) d->SetPaperSizeIndex(index);
}

bool CPreviewWnd::paperLengthHandlePlace(RECT* out) const {
  const int maxLength = capabilityRecord.maxLength;
  // The handle is offered only for the unzoomed page. The length limit also keeps the divisor
  // below from being 0.
  if (!paperLengthHandle.m_hWnd || zoom > 1 || maxLength <= 1) return false;
  const int m = ::GetSystemMetrics(SM_CXHSCROLL);
  const RECT& v = verticalRuler.rect;
  const int x = v.right - 16;
  // The handle's bottom edge marks the length: 0 puts it at the top of the ruler and maxLength - 1
  // at its end. With a 17 pixel margin, a ruler ending at 517, a maximum of 11 and a length of 5,
  // y is 5 * 500 / 10 + 17 - 7 = 260, and the edge is at 267.
  const int y = prescanPaperLength * (v.bottom - m) / (maxLength - 1) + m - 7;
  *out = RECT{x, y, x + 16, y + 7};
  return true;
}

void CPreviewWnd::PlacePaperLengthHandle() {
  if (!paperLengthHandle.m_hWnd) return;
  RECT place;
  if (paperLengthHandlePlace(&place)) {
    paperLengthHandle.ShowWindow(SW_SHOW);
    paperLengthHandle.EnableWindow(TRUE);
    const int x = place.left, y = place.top;
    RECT was = {};
    const bool shown = paperLengthHandle.IsWindowVisible() != FALSE;
    // The old place is read before the move and converted from screen to client coordinates, so
    // that it can be compared with the new one. The immediate repaint comes back through here,
    // finds the handle already in place and so does not start another.
    paperLengthHandle.GetWindowRect(&was);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&was), 2);
    ::MoveWindow(paperLengthHandle.m_hWnd, x, y, 16, 7, FALSE);
    paperLengthHandle.Invalidate();
    // The ruler is drawn again where the handle was, so that no copy of it
    // stays behind; the paint places the handle once more, where it is now.
    if (shown && (was.left != x || was.top != y))
      ::RedrawWindow(m_hWnd, &was, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    // Disabled as well as hidden, so that it takes no input while zoomed in; the branch above
    // undoes both.
    paperLengthHandle.ShowWindow(SW_HIDE);
    paperLengthHandle.EnableWindow(FALSE);
  }
}

// SetImage ends the vertical ruler at the image's last visible row, so the ruler's bottom serves
// as the image's.
int CPreviewWnd::ImageBottom() { return verticalRuler.rect.bottom; }

void CPreviewWnd::ShowPaperLength() { PlacePaperLengthHandle(); }
