// The job manager, job title, calibration, scan information and About
// windows opened by the scanner dialog in a scanner session.
#include "AboutDlg.h"
#include "CursorInfo.h"
#include "JobManagerDlg.h"
#include "JobTitleDlg.h"
#include "ModalDriver.h"
#include "ScanInfoDlg.h"
#include "ScannerDialogFixture.h"

namespace {

// Drives the dialog by sent messages, so each command has finished, and its window exists, when
// the call returns.
class ScannerDialogJobsTest : public ScannerDialogTest {
 protected:
  // The record is cleared after the base TearDown, which closes an open session and its dialog
  // first.
  void TearDown() override {
    ScannerDialogTest::TearDown();
    cursorInfo = {};
  }
  // Returns null when no window is registered for command 124 or when it is of another type.
  CJobManagerDlg* openJobManager(HWND dialog) {
    ::SendMessageA(dialog, WM_COMMAND, 124, 0);
    return dynamic_cast<CJobManagerDlg*>(theScannerDialog->ToolWindowFor(124));
  }
  // Plays the notification a list box sends its parent: the code in the high word, the list's
  // handle in lParam. SetCurSel alone sends no LBN_SELCHANGE, so a test has to follow it with this
  // call.
  static void listCommand(CJobManagerDlg& manager, UINT code) {
    ::SendMessageA(manager, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(manager, IDC_JOB_LIST)));
  }
};

TEST_F(ScannerDialogJobsTest, JobManagerAddsSwitchesAndDeletesThroughTheDialog) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  CJobManagerDlg* manager = openJobManager(dialog);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsWindowVisible());
  CListBox& list = manager->JobList();
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetCurSel(), 0);
  // Delete is disabled while the list holds a single job.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(*manager, IDC_JOB_DELETE)));

  CJobFile* first = theScannerDialog->currentJob;
  ::SendMessageA(*manager, WM_COMMAND, IDC_JOB_NEW, 0);
  ASSERT_EQ(theJobList->GetSize(), 2);
  CJobFile* added = theScannerDialog->currentJob;
  EXPECT_NE(added, first);
  EXPECT_TRUE(added->IsChecked());
  // currentSettings points into the current job's own settings, so it has to move with every
  // switch of job.
  EXPECT_EQ(currentSettings, added->GetSettings());
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(*manager, IDC_JOB_DELETE)));

  // Cleared so that the Refresh found below can only come from the switch.
  preview().calls.clear();
  list.SetCurSel(0);
  listCommand(*manager, LBN_SELCHANGE);
  EXPECT_EQ(theScannerDialog->currentJob, first);
  EXPECT_EQ(currentSettings, first->GetSettings());
  EXPECT_EQ(theScannerDialog->presetIndex, PRESET_USER);
  EXPECT_NE(std::find(preview().calls.begin(), preview().calls.end(), "Refresh"), preview().calls.end());

  // Deleting the first of two makes the second current; its line stays.
  const std::string path = first->GetPath();
  ::SendMessageA(*manager, WM_COMMAND, IDC_JOB_DELETE, 0);
  // The path was copied while first was still in the list; the command takes the job out and
  // removes its file.
  EXPECT_EQ(theJobList->GetSize(), 1);
  EXPECT_EQ(theScannerDialog->currentJob, added);
  EXPECT_EQ(currentSettings, added->GetSettings());
  EXPECT_FALSE(TempFolder::exists(path));
  EXPECT_EQ(list.GetCount(), 1);
  // The remaining job moves from index 1 to 0 and is selected there.
  EXPECT_EQ(list.GetCurSel(), 0);
  char line[64] = "";
  list.GetText(0, line);
  EXPECT_STREQ(line, added->GetTitle());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(*manager, IDC_JOB_DELETE)));
}

TEST_F(ScannerDialogJobsTest, TitleDialogShowsTheFrameInTheRulersUnitAndDisablesTheDialog) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  ::WritePrivateProfileStringA("Preference", "Ruler", "1", theIniSettings.GetPath());
  // The frame is 2000 x 1000 thousandths of an inch. Ruler 1 means centimetres, so 2 inches show
  // as 5.08 and 1 inch as 2.54.
  colourJob(300, 1000, 1000, 3000, 2000);
  CJobManagerDlg* manager = openJobManager(dialog);
  ASSERT_NE(manager, nullptr);
  // Starts true, so the check for false passes only if the driver ran and saw the scanner dialog
  // disabled.
  bool dialogEnabled = true;
  // The driver is set up before the double click, because that call does not return until the
  // modal dialog ends. The callback must therefore close it, here with OK.
  ModalDriver driver("Job Title", [&](HWND title) {
    EXPECT_EQ(itemText(title, IDC_JOB_WIDTH), "5.08");
    EXPECT_EQ(itemText(title, IDC_JOB_HEIGHT), "2.54");
    EXPECT_EQ(itemText(title, IDC_JOB_RESOLUTION), "300");
    dialogEnabled = ::IsWindowEnabled(dialog);
    ::SetDlgItemTextA(title, IDC_JOB_TITLE_EDIT, "Postcards");
    ::SendMessageA(title, WM_COMMAND, IDOK, 0);
  });
  listCommand(*manager, LBN_DBLCLK);
  EXPECT_TRUE(driver.ran());
  EXPECT_FALSE(dialogEnabled);
  EXPECT_TRUE(::IsWindowEnabled(dialog));
  EXPECT_STREQ(theScannerDialog->currentJob->GetTitle(), "Postcards");
  char line[64] = "";
  manager->JobList().GetText(0, line);
  EXPECT_STREQ(line, "Postcards");
}

TEST_F(ScannerDialogJobsTest, ScanInformationFollowsTheJobAndAboutOpensFromTheSystemMenu) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  ::SendMessageA(dialog, WM_COMMAND, 371, 0);
  auto* info = dynamic_cast<CScanInfoDlg*>(theScannerDialog->ToolWindowFor(371));
  ASSERT_NE(info, nullptr);
  // This first paint lays out the lines and uses up the pending update, so the rectangle read
  // later comes from UpdateScanInfo.
  info->UpdateWindow();
  ASSERT_GT(info->GetLineHeight(), 0);
  colourJob(600, 0, 0, 8000, 10000);
  theScannerDialog->UpdateScanInfo();
  char text[128];
  info->FormatLine(3, text, sizeof text);
  EXPECT_STREQ(text, "Image Size: 82MB");
  RECT update;
  ASSERT_TRUE(::GetUpdateRect(*info, &update, FALSE));
  // The update's bounding box runs from the first value's top to the last one's bottom.
  EXPECT_EQ(update.top, info->GetValueRect(0).top);
  EXPECT_EQ(update.bottom, info->GetValueRect(5).bottom);

  ::SendMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUT, 0);
  // The system menu's window is filed under 372, the same number as the dialog's About command.
  auto* about = dynamic_cast<CAboutDlg*>(theScannerDialog->ToolWindowFor(372));
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->IsWindowVisible());
}

TEST_F(ScannerDialogJobsTest, CalibrateCommandRunsTheCalibrationDialogOverTheScannerDialog) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  HWND owner = nullptr;
  ModalDriver driver("Calibration", [&](HWND calibration) {
    // The owner is read while the calibration window still exists; WM_CLOSE then ends it and lets
    // the command return.
    owner = ::GetWindow(calibration, GW_OWNER);
    ::SendMessageA(calibration, WM_CLOSE, 0, 0);
  });
  ::SendMessageA(dialog, WM_COMMAND, 362, 0);
  EXPECT_TRUE(driver.ran());
  EXPECT_EQ(owner, dialog);
  EXPECT_TRUE(::IsWindowEnabled(dialog));
}

// With device type 4 and no calibration file, the calibration window runs inside the enabling
// call, before the scanner dialog is created. It therefore has no owner, and cancelling it does
// not keep the scanner dialog from showing.
TEST_F(ScannerDialogJobsTest, UncalibratedTrayModelAsksForTheSheetBeforeTheDialogShows) {
  // Both variables start at the opposite of what is expected, so the checks hold only if the
  // callback has written them.
  HWND owner = reinterpret_cast<HWND>(1);
  bool scannerDialogShown = true;
  ModalDriver driver("Calibration", [&](HWND calibration) {
    owner = ::GetWindow(calibration, GW_OWNER);
    scannerDialogShown = theScannerDialog != nullptr;
    ::SendMessageA(calibration, WM_COMMAND, IDCANCEL, 0);
  });
  HWND dialog = openAndShow(4);
  EXPECT_TRUE(driver.ran());
  EXPECT_EQ(owner, nullptr);
  EXPECT_FALSE(scannerDialogShown);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog));
}

}  // namespace
