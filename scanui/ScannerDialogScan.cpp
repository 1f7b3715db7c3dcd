// The scanner dialog's scans (single and batch), jobs, histograms and
// units.
#include <algorithm>
#include <cstring>

#include "Counter.h"
#include "FunButton.h"
#include "IniSettings.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "ScanControl.h"
#include "ScannerSession.h"
#include "ScannerDialog.h"
#include "ScannerDialogHooks.h"
#include "TwainParams.h"
#include "WaitCursor.h"

namespace {

// Runs scans from the checked jobs and keeps currentJob, currentSettings, the preview frame and
// the open tool windows on the same job. OnScan sets batchPageCount to 0 and PrepareNextPage then
// picks a job, switches to it and counts the page before StartScan is called. BeginBusy and
// EndBusy bracket each wait, and the handlers for Scan and Preview refuse to run between them. The
// histogram and the ruler conversions only read the settings and the preview.
enum : UINT { IDS_NO_JOBS_CHECKED = 1242, IDS_TOO_MANY_JOBS = 1243 };
const DWORD kScannerReadyWait = 15000;

}  // namespace

void CScannerDialog::BeginBusy() {
  // Only the step from 0 to 1 sets up the wait; a nested call just raises the depth, so one cursor
  // serves all levels.
  if (busyDepth++ > 0) return;
  waitCursor.emplace();
  // Painted now: a page read or a sheet wait paints nothing until it ends.
  if (theFunButton) theFunButton->GreyScanAndPreview(TRUE);
}

void CScannerDialog::EndBusy() {
  // An end without a begin is ignored, so the depth never falls below zero.
  if (busyDepth == 0) return;
  if (busyDepth == 1) {
    // The depth is still 1 here, so a Scan among the queued clicks is refused by OnScan instead of
    // starting.
    TakeClicksOfWait();
    // A dispatched click can end the dialog; its members must not be touched after that.
    if (theScannerDialog != this) return;
  }
  if (--busyDepth > 0) return;
  waitCursor.reset();
  if (theFunButton) theFunButton->GreyScanAndPreview(FALSE);
  if (closeRequested) {
    // Cleared before the notification, so that one Close is reported once; nothing of the dialog
    // is used after the call.
    closeRequested = FALSE;
    NotifyDataSource(NOTIFY_CLOSE);
  }
}

namespace {

bool isMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

void CScannerDialog::TakeClicksOfWait() {
  if (!IsBusy() || !m_hWnd) return;
  const HWND dialog = m_hWnd;
  // The mouse input of the dialog and its controls is handled in the order
  // it came (the Preview/Scan/Close button refuses Scan and Preview and
  // keeps a Close, and so does the caption's close box); pointer moves
  // elsewhere are dropped; any other input stays queued, and so does all
  // that follows it.
  MSG msg;
  // Looks without removing, because a message that must stay queued has to keep its place. With a
  // move elsewhere, a click here, a key and another click here, the first two are taken and the
  // key and last click remain.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT)) {
    const bool ours = msg.hwnd == dialog || ::IsChild(dialog, msg.hwnd);
    const bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
    if (!isMouseMessage(msg.message) || (!ours && !move)) break;
    // The first of its kind is the one just seen, the first of them all.
    const UINT message = msg.message;
    // Leaving when the removal finds nothing keeps the loop from circling on a message it cannot
    // take.
    if (!::PeekMessageA(&msg, nullptr, message, message, PM_REMOVE | PM_QS_INPUT)) break;
    if (ours) ::DispatchMessageA(&msg);
    if (theScannerDialog != this) return;
  }
}

void CScannerDialog::OnScan() {
  if (IsBusy()) return;
  {
    // The inner block ends the busy state before the message below is shown, and on success only
    // after StartScan has returned.
    DialogBusyScope wait;
    batchPageCount = 0;
    if (PrepareNextPage()) {
      StartScan(m_hWnd, SCAN_FINAL);
      return;
    }
  }
  showMessage(IDS_NO_JOBS_CHECKED);
}

int CScannerDialog::PrepareNextPage() {
  // With xferCount 1 the first call passes at count 0 and raises it to 1, and the second call
  // returns 0. Other values set no limit here.
  if (twainParamBlock.xferCount == 1 && batchPageCount >= 1) return 0;
  if (!theJobList) return 0;
  // The argument is true for the first page only, so the search through the checked jobs starts
  // afresh with each batch.
  CJobFile* job = theJobList->NextCheckedJob(batchPageCount == 0);
  if (!job) return 0;
  SwitchToJob(job, 0, 1);
  UpdateToneButtonTip();
  EnableToneButtons();
  // Only later pages wait for the scanner; the first page goes straight on to the scan start.
  if (batchPageCount >= 1) {
    DialogBusyScope wait;
    PumpMessages();
    // Not checked: after the wait the page is prepared anyway and the scan
    // start reports what is wrong.
    WaitScannerInit(m_hWnd, kScannerReadyWait);
    // A Close clicked meanwhile ends the batch: no further sheet is fed.
    if (closeRequested) return 0;
  }
  // Counted last, so a page given up because of a Close is not included.
  ++batchPageCount;
  return 1;
}

void CScannerDialog::OnPreview() {
  if (IsBusy()) return;
  DialogBusyScope wait;
  // Saved before the prescan so that a failed one can be undone. After a good one, the null job
  // keeps the current job and brings the windows up to date.
  preview->SaveRecord();
  RECT area = {0, 0, 0, 0};
  theIniSettings.GetPreviewArea(&area);
  preview->SetFullPageArea(area);
  if (preview->Prescan())
    SwitchToJob(nullptr, 0, 0);
  else
    preview->RestoreRecord();
}

void CScannerDialog::AddJob(const ScanSettings* settings) {
  CJobFile* job = theJobList ? theJobList->NewJob(settings, -1, nullptr) : nullptr;
  // A refused job leaves the current job and its settings as they were.
  if (!job) {
    showMessage(IDS_TOO_MANY_JOBS);
    return;
  }
  currentJob = job;
  job->SetChecked(TRUE);
  currentSettings = job->GetSettings();
  theJobList->SetCurrentJob(job);
  preview->SetFrameAreaQuiet(currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                             currentSettings->frameBottom);
  if (jobWindow) jobWindow->AddCurrentJobLine();
  // Set before RefreshToolWindows, which redraws the gamma window.
  if (gammaWindow) gammaWindow->SetReloadFlag();
  RefreshToolWindows();
  UpdateScanInfo();
  if (preview->Window()) ::SendMessageA(preview->Window(), WM_SETFOCUS, 0, 0);
  // The settings no longer stand for an Auto preset, and LoadPreset does nothing with this index.
  presetIndex = PRESET_USER;
  if (basicWindow && basicWindow->IsWindowVisible()) basicWindow->ShowWindow(SW_SHOWNA);
  if (theCounter) theCounter->SetValue(currentSettings->resolution);
}

int CScannerDialog::SwitchToJob(CJobFile* job, int, int refreshPreview) {
  // Returns 0 without any refresh when the job is already current. A null job passes this test and
  // refreshes everything for the current one.
  if (job && job == currentJob) return 0;
  if (job) {
    currentJob = job;
    currentSettings = job->GetSettings();
  }
  if (theJobList) theJobList->SetCurrentJob(currentJob);
  if (refreshPreview) preview->Refresh();
  if (jobWindow) jobWindow->SelectCurrentJob();
  RefreshToolWindows();
  if (currentSettings)
    preview->SetFrameAreaQuiet(currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                               currentSettings->frameBottom);
  UpdateScanInfo();
  presetIndex = PRESET_USER;
  if (shadowWindow && shadowWindow->IsWindowVisible()) {
    shadowWindow->ShowWindow(SW_SHOWNA);
    shadowWindow->RefreshHistogram(FALSE);
  }
  if (basicWindow && basicWindow->IsWindowVisible()) basicWindow->ShowWindow(SW_SHOWNA);
  if (theCounter && currentSettings) theCounter->SetValue(currentSettings->resolution);
  // Brightness/contrast serves the types below line art and threshold the rest; a visible window
  // of the wrong kind is hidden, but the other is not opened in its place.
  const bool toned = currentSettings && currentSettings->imageType < IMAGE_TYPE_LINE_ART;
  if (bcWindow && bcWindow->IsWindowVisible()) {
    if (toned) {
      bcWindow->ShowWindow(SW_SHOWNA);
      bcWindow->Invalidate();
    } else {
      bcWindow->ShowWindow(SW_HIDE);
    }
  }
  if (thresholdWindow && thresholdWindow->IsWindowVisible()) {
    if (toned) {
      thresholdWindow->ShowWindow(SW_HIDE);
    } else {
      thresholdWindow->Invalidate(FALSE);
      thresholdWindow->ShowWindow(SW_SHOWNA);
    }
  }
  if (gammaWindow) {
    gammaWindow->SetReloadFlag();
    if (gammaWindow->IsWindowVisible()) {
      gammaWindow->RedrawForMode();
      gammaWindow->InvalidateGraph(FALSE);
      gammaWindow->ShowWindow(SW_SHOWNA);
    }
  }
  return 1;
}

// The current job is never destroyed while it is current: the job after it
// (the first after the last) becomes current first. The only job stays.
void CScannerDialog::RemoveJob(CJobFile* job) {
  if (!theJobList || !job || theJobList->GetSize() < 2) return;
  if (job == currentJob) {
    const int index = theJobList->IndexOf(job);
    // With three jobs, removing index 0 selects 1, and removing index 2 wraps round to 0.
    const int next = index + 1 < theJobList->GetSize() ? index + 1 : 0;
    SwitchToJob(theJobList->GetJob(next), 0, 0);
  }
  // Must follow the switch, because currentSettings points to settings obtained from the job being
  // deleted.
  theJobList->DeleteJob(job);
  preview->DrawJobFrames();
  UpdateScanInfo();
  if (preview->Window()) ::SendMessageA(preview->Window(), WM_SETFOCUS, 0, 0);
  presetIndex = PRESET_USER;
}

void CScannerDialog::SetJobModified(int modified) {
  if (currentJob) currentJob->SetModified(modified);
}

void CScannerDialog::UpdateScanInfo() {
  // The estimate comes first, so that the information window redraws with new values.
  preview->EstimateImageSize();
  if (infoWindow) infoWindow->InvalidateValues(63);
}

int CScannerDialog::GetPreviewFrame(RECT* out, const ScanSettings* settings) {
  return preview->JobFrameToPreview(out, settings);
}

SIZE CScannerDialog::PreviewImageSize() { return preview->ImageSize(); }

void CScannerDialog::ReadPreviewRegion(int y, int x, int width, BYTE* out) {
  preview->ReadShownRegion(y, x, width, out);
}

WORD CScannerDialog::GetPreviewResolution() { return preview->GetFitResolution(); }

// Only pixels of the preview image are counted: the mapped frame can lie
// partly outside a smaller preview.
int CScannerDialog::ComputeHistogram(uint32_t bins[1024], BYTE* lineBuffer, const ScanSettings* settings) {
  // Returns 0 when pixels were counted, 1 when there is nothing to count and 2 when the preview
  // has another pixel type than the settings. The bins are cleared only once all these tests have
  // passed.
  if (!bins || !lineBuffer || !settings) return 1;
  RECT frame;
  const int pixelType = GetPreviewFrame(&frame, settings);
  if (!pixelType || frame.right == frame.left || frame.bottom == frame.top) return 1;
  if (pixelType != settings->pixelType) return 2;
  const SIZE image = preview->ImageSize();
  RECT inside;
  const RECT whole = {0, 0, image.cx, image.cy};
  if (!::IntersectRect(&inside, &frame, &whole)) return 1;
  // The caller's line buffer must hold the clipped width times this many bytes.
  const int bytes = pixelType == PIXEL_TYPE_ONE_CHANNEL ? 1 : 3;
  std::memset(bins, 0, 1024 * sizeof(uint32_t));
  const int width = inside.right - inside.left;
  for (int y = inside.top; y < inside.bottom; ++y) {
    preview->ReadRegion(y, inside.left, width, lineBuffer);
    for (int x = 0; x < width; ++x) {
      const BYTE* p = lineBuffer + x * bytes;
      if (bytes == 1) {
        ++bins[p[0]];
      } else {
        // The weights add up to 100, so the result stays within 0 to 255. Bytes 200, 100 and 50
        // give 12450 / 100 = 124. The three blocks after it count each byte by itself, and stay
        // zero for one channel.
        ++bins[(30 * p[0] + 59 * p[1] + 11 * p[2]) / 100];
        ++bins[256 + p[0]];
        ++bins[512 + p[1]];
        ++bins[768 + p[2]];
      }
    }
  }
  return 0;
}

void CScannerDialog::ToRulerUnits(uint16_t thousandths, float* out) {
  // For 1000 thousandths the cases give 1, 2.54, 25.4 and 72, and case 4 gives the resolution
  // itself, such as 300 pixels at 300. Without settings case 4 gives 0.
  const float v = thousandths;
  switch (theIniSettings.GetRuler()) {
    case 0: *out = v / 1000.0f; break;
    case 1: *out = v * 2.54f / 1000.0f; break;
    case 2: *out = v * 2.54f / 100.0f; break;
    case 3: *out = v * 72.0f / 1000.0f; break;
    case 4: *out = v / 1000.0f * (currentSettings ? currentSettings->resolution : 0); break;
    default: *out = v; break;
  }
}

void CScannerDialog::GetFrameSizeInUnits(float* width, float* height) {
  // Both results stay unwritten without a current job, so the caller must set them beforehand.
  if (!currentSettings) return;
  ToRulerUnits(static_cast<uint16_t>(currentSettings->frameRight - currentSettings->frameLeft), width);
  ToRulerUnits(static_cast<uint16_t>(currentSettings->frameBottom - currentSettings->frameTop), height);
}
