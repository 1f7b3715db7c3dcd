// Pictures for a person to look at: the job manager with three jobs, the
// title dialog of a colour job with its thumbnail, the calibration dialog
// waiting and ready, the scan information and About windows.
#include "AboutDlg.h"
#include "CalibrationDlg.h"
#include "CursorInfo.h"
#include "DriverSession.h"
#include "JobManagerDlg.h"
#include "JobWindowsTestSupport.h"
#include "ScanInfoDlg.h"
#include "ScannerSession.h"
#include "ScreenShot.h"

#include <cmath>

namespace {

class JobWindowsScreenshotTest : public JobWindowsTest {};

void settle(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The condition never holds, so messages are pumped until the time limit ends the wait.
  pumpUntil([] { return false; }, 150);
}

// Shows the panel at (x, 20) and saves its picture.
void shoot(ToolWindow& panel, int x, const char* name) {
  // A failed ASSERT leaves only this function, so the calling test goes on with its next window.
  ASSERT_TRUE(panel.CreatePanel());
  panel.MoveTo(x, 20, TRUE);
  panel.ShowWindow(SW_SHOW);
  settle(panel);
  EXPECT_TRUE(saveWindowShot(panel, screenshotPath(name)));
  panel.DestroyWindow();
}

TEST_F(JobWindowsScreenshotTest, JobManagerAndTitleDialog) {
  makeJobs(3);
  jobs->GetJob(0)->SetTitle("Receipts");
  // The last of the three jobs is the current one, so these values belong to the third line and
  // not to the renamed first.
  ScanSettings& s = *currentSettings;
  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  s.resolution = 300;
  s.frameLeft = 1000;
  s.frameRight = 6000;
  s.frameTop = 1000;
  s.frameBottom = 4500;
  s.brightness[1] = 12;
  s.contrast[3] = -8;
  s.shadow[2] = 20;
  s.highlight[1] = 240;
  // A preview of a landscape: sky, sun, hills.
  const int w = 170, h = 240;
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
      // The crest swings by 18 around row 120, between 102 and 138. That bound keeps the sums
      // below within a byte: green reaches at most 110 + (239 - 102) / 2 = 178 in the hills.
      const int hill = 120 + static_cast<int>(18 * std::sin(x / 14.0));
      // Distances from the sun's centre at (110, 50); the squared limit of 300 gives a radius of
      // about 17 pixels.
      const int dx = x - 110, dy = y - 50;
      if (dx * dx + dy * dy < 300) {
        p[0] = 250, p[1] = 210, p[2] = 60;
      } else if (y > hill) {
        p[0] = 40, p[1] = static_cast<BYTE>(110 + (y - hill) / 2), p[2] = 50;
      } else {
        p[0] = static_cast<BYTE>(90 + y / 2), p[1] = static_cast<BYTE>(150 + y / 3), p[2] = 230;
      }
    }
  owner.SetImage(w, h, PIXEL_TYPE_RGB, std::move(pixels));
  // This is 85 by 60 pixels, a ratio of about 1.42, close to the 5000 by 3500 of the job's frame,
  // so the thumbnail has the proportions of the size shown.
  owner.mappedFrame = {17, 17, 102, 77};

  // Opened hidden, so that the window can be moved to its place before it first appears.
  openManager(false);
  // The local name hides the smart pointer member, so the window can be passed directly where a
  // handle is wanted.
  CJobManagerDlg& manager = *this->manager;
  manager.MoveTo(20, 20, TRUE);
  manager.ShowWindow(SW_SHOW);
  settle(manager);
  EXPECT_TRUE(saveWindowShot(manager, screenshotPath("scanui-job-manager.bmp")));

  ModalDriver driver("Job Title", [&](HWND dialog) {
    ::SetWindowPos(dialog, HWND_TOP, 360, 20, 0, 0, SWP_NOSIZE);
    settle(dialog);
    EXPECT_TRUE(saveWindowShot(dialog, screenshotPath("scanui-job-title.bmp")));
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  ::SendMessageA(manager, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(::GetDlgItem(manager, IDC_JOB_LIST)));
  EXPECT_TRUE(driver.ran());
}

TEST_F(JobWindowsScreenshotTest, CalibrationWaitingAndReady) {
  HMODULE stub = ::LoadLibraryA(calibrationStubPath().c_str());
  ASSERT_NE(stub, nullptr);
  auto setSheet = reinterpret_cast<void(WINAPI*)(LONG)>(reinterpret_cast<void*>(::GetProcAddress(stub, "StubSetSheet")));
  // driverModule is shared by the whole program. It must point away from the stub again before the
  // library is freed, or later code would use an unloaded module.
  const HMODULE savedDriver = driverModule;
  driverModule = stub;
  initRecord.warmUpPending = 1;
  // GetTickCount counts milliseconds, so the warm-up looks as if it began 23 seconds ago and the
  // first picture shows it partly done.
  initRecord.warmUpStartTick = ::GetTickCount() - 23000;
  host = sharedHost(300, 200, 400, 300);
  ModalDriver driver("Calibration", [&](HWND dialog) {
    // The timer message is sent by hand after each change of the sheet state, so the pictures do
    // not depend on when the real timer fires.
    setSheet(0);
    ::SendMessageA(dialog, WM_TIMER, SHEET_TEST_TIMER, 0);
    settle(dialog);
    EXPECT_TRUE(saveWindowShot(dialog, screenshotPath("scanui-calibration-waiting.bmp")));
    setSheet(1);
    ::SendMessageA(dialog, WM_TIMER, SHEET_TEST_TIMER, 0);
    // Ticks until the seconds disappear; the limit of 60 ends the loop even if they never do.
    for (int i = 0; i < 60 && shown(dialog, IDC_WARM_UP_SECONDS); ++i)
      ::SendMessageA(dialog, WM_TIMER, WARM_UP_TIMER, 0);
    settle(dialog);
    EXPECT_TRUE(saveWindowShot(dialog, screenshotPath("scanui-calibration-ready.bmp")));
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  CCalibrationDlg dialog(host);
  dialog.DoModal();
  EXPECT_TRUE(driver.ran());
  initRecord.warmUpPending = 0;
  driverModule = savedDriver;
  setSheet(0);
  ::FreeLibrary(stub);
}

TEST_F(JobWindowsScreenshotTest, ScanInformationAndAbout) {
  // The windows read this shared record, so it is cleared first and again at the end to keep its
  // values out of other tests.
  cursorInfo = {};
  cursorInfo.zoomPercent = 200;
  cursorInfo.x = 3.125f;
  cursorInfo.y = 7.5f;
  cursorInfo.red = 200;
  cursorInfo.green = 180;
  cursorInfo.blue = 40;
  cursorInfo.sizeKB = 84382;
  CScanInfoDlg info(host);
  shoot(info, 20, "scanui-scan-info.bmp");
  CAboutDlg about(host);
  shoot(about, 360, "scanui-about.bmp");
  cursorInfo = {};
}

}  // namespace
